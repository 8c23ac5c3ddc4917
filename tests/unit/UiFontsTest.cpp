#include "support/UiTestSupport.h"
#include "ui/Palette.h"
#include "ui/UiFonts.h"

#include <gtest/gtest.h>

namespace UiFonts = Ltc::UiFonts;

namespace
{
    // Every Chinese text the windows and the update alert show (the palette's
    // names come from the palette itself).
    const char* const kChineseTexts[] = {
        // editor: groups, buttons, labels, toggles, tooltips, units, run modes, lock words
        "LTC解码", "MTC解码", "运行", "时间偏移", "输出", "暂停", "重置", "跳转", "帧率", "运行模式",
        "输出电平", "外部同步", "重置已运行时间", "跳转到指定时间", "设置", "打开时间显示窗口",
        "时", "分", "秒", "帧", "自由运行", "跟随宿主", "自动帧率识别", "手动帧率", "MTC 输出",
        "未锁定", "识别中", "已锁定",
        // time display
        "时间显示", "生成时间", "LTC 解码", "MTC 解码", "本机时间", "（未勾选任何时间项）",
        // settings window and the language choice
        "当前版本：2.6.21", "语言", "生成时间颜色", "解码时间颜色", "保持解码最后时间",
        "MIDI 输入设备", "MIDI 输出设备", "无", "简体中文",
        // update alert
        "发现新版本", "新版本 2.7 已发布（当前 2.6.21）。", "• ", "是否前往官网下载？", "前往下载", "稍后",
    };

    const juce::juce_wchar kIcons[] = { 0x2600, 0x263e, 0x2699, 0x29c9 }; // ☀ ☾ ⚙ ⧉

    juce::StringArray chineseTexts()
    {
        juce::StringArray texts;
        for (auto* t : kChineseTexts)
            texts.add (juce::String::fromUTF8 (t));
        texts.addArray (Ltc::Palette::names (true));
        return texts;
    }

    juce::String printableAscii()
    {
        juce::String s;
        for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
            s += juce::String::charToString (c);
        return s;
    }

    // The characters of text that the face draws as the box.
    juce::String missingGlyphs (const juce::Font& font, const juce::String& text)
    {
        auto face = font.getTypefacePtr();
        juce::String missing;

        for (auto c : text)
            if (! juce::CharacterFunctions::isWhitespace (c) && ! UiFonts::hasRealGlyph (*face, c))
                missing += juce::String::charToString (c);

        return missing;
    }

    // Draws every text in the font that serves it, one line each.
    struct FontSheet : juce::Component
    {
        FontSheet()
        {
            lines = chineseTexts();
            setSize (760, 40 * (lines.size() / 3 + 6));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::white);

            int y = 8;
            for (int i = 0; i < lines.size(); i += 3, y += 40)
            {
                g.setFont (UiFonts::font (24.0f));
                g.drawText (lines.joinIntoString ("  ", i, 3), 8, y, getWidth() - 16, 36, juce::Justification::centredLeft);
            }

            // Printable ASCII over two lines, so that none of it is cut off.
            g.setFont (UiFonts::font (24.0f));
            const auto ascii = printableAscii();
            for (auto part : { ascii.substring (0, ascii.length() / 2), ascii.substring (ascii.length() / 2) })
            {
                g.drawText (part, 8, y, getWidth() - 16, 36, juce::Justification::centredLeft, false);
                y += 40;
            }
            g.setFont (UiFonts::font (24.0f, true));
            g.drawText ("Tessmar Timecode Tool  01:23:45:06  12:34:56;28", 8, y, getWidth() - 16, 36, juce::Justification::centredLeft);
            y += 40;

            g.setFont (UiFonts::iconFont (32.0f));
            juce::String icons;
            for (auto c : kIcons)
                icons << juce::String::charToString (c) << "   ";
            g.drawText (icons, 8, y, getWidth() - 16, 40, juce::Justification::centredLeft);
        }

        juce::StringArray lines;
    };
}

TEST (UiFonts, EveryTextAndIconHasItsGlyphs)
{
    const UiFonts::Scope fonts;

    for (const auto& text : chineseTexts())
        EXPECT_EQ (missingGlyphs (UiFonts::font (20.0f), text), juce::String()) << text;

    EXPECT_EQ (missingGlyphs (UiFonts::font (20.0f), printableAscii()), juce::String());
    EXPECT_EQ (missingGlyphs (UiFonts::font (20.0f, true), printableAscii()), juce::String());

    for (auto icon : kIcons)
        EXPECT_EQ (missingGlyphs (UiFonts::iconFont (20.0f), juce::String::charToString (icon)), juce::String())
            << juce::String::toHexString ((int) icon);

    // The alert's title is bold by default, and no bold face here has Chinese.
    const auto titleFont = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowTitleFont();
    EXPECT_EQ (missingGlyphs (titleFont, juce::String::fromUTF8 ("发现新版本")), juce::String());
    EXPECT_EQ (titleFont.getHeight(), 18.0f);

    // Without the layer the framework's face draws Chinese as boxes: the check above can fail.
    const auto dejaVu = juce::Font ("DejaVu Sans", 20.0f, juce::Font::plain);
    EXPECT_NE (missingGlyphs (dejaVu, juce::String::fromUTF8 ("运行")), juce::String());

    FontSheet sheet;
    EXPECT_TRUE (TestSupport::saveScreenshot (sheet, "fonts").existsAsFile());
}

TEST (UiFonts, InstalledWhileAnyScopeExistsThenThePreviousDefaultReturns)
{
    juce::LookAndFeel_V4 hostDefault;
    juce::LookAndFeel::setDefaultLookAndFeel (&hostDefault);

    {
        auto first = std::make_unique<UiFonts::Scope>();
        auto* ours = &juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_NE (ours, &hostDefault);
        EXPECT_EQ (UiFonts::font (20.0f).getTypefacePtr()->getName(), "WenQuanYi Micro Hei");
        EXPECT_EQ (UiFonts::font (20.0f, true).getTypefacePtr()->getName(), "DejaVu Sans");
        EXPECT_TRUE (UiFonts::font (20.0f, true).getTypefacePtr()->getStyle().containsIgnoreCase ("bold"));
        EXPECT_EQ (UiFonts::iconFont (20.0f).getTypefacePtr()->getName(), "Symbola");

        {
            const UiFonts::Scope second;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), ours);
        }

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), ours) << "the first scope still holds it";
    }

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hostDefault);
    EXPECT_NE (UiFonts::font (20.0f).getTypefacePtr()->getName(), "WenQuanYi Micro Hei") << "the cache was cleared";

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (UiFonts, MissingOrBrokenFontFilesLeaveTheDefaultFace)
{
    const juce::TemporaryFile garbage (".ttf");
    ASSERT_TRUE (garbage.getFile().replaceWithText ("not a font"));

    EXPECT_EQ (UiFonts::loadFace (juce::File ("/nonexistent/font.ttf"), 'A'), nullptr);
    EXPECT_EQ (UiFonts::loadFace (garbage.getFile(), 'A'), nullptr);
    EXPECT_EQ (UiFonts::loadFace (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), 0x4e2d), nullptr)
        << "a face without the probe character is not taken";

    UiFonts::FontLookAndFeel noFaces ({});

    for (const auto& f : { UiFonts::font (20.0f), UiFonts::font (20.0f, true), UiFonts::iconFont (20.0f) })
    {
        const auto face = noFaces.getTypefaceForFont (f);
        ASSERT_NE (face, nullptr);
        EXPECT_TRUE (UiFonts::hasRealGlyph (*face, 'A')) << face->getName();
    }
}
