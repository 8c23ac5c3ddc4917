// The time display's content as a plain component: how the read-outs share
// the area, the panel's layout, what each read-out shows, and how the content
// follows the language and the theme. Also its screenshots.

#include "support/UiTestAccess.h"
#include "support/UiTestSupport.h"
#include "ui/Palette.h"
#include "ui/TimeDisplayContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
    namespace Ids = Ltc::ParamIds;
    using Item = TimeDisplayContentTestAccess::Item;

    // Row index r is 0 generate, 1 LTC, 2 MTC and 3 local time, the same in both tables.
    const char* const showIds[] = { Ids::showGenTime, Ids::showLtcTime, Ids::showMtcTime, Ids::showLocalTime };
    const char* const sizeIds[] = { Ids::sizeGenTime, Ids::sizeLtcTime, Ids::sizeMtcTime, Ids::sizeLocalTime };

    // The width paint measures for a time text at a bold size.
    float boldWidth (const juce::String& text, float height)
    {
        juce::GlyphArrangement line;
        // Uses the same bold UI font the read-outs use, so the expected heights match what the
        // content computes.
        line.addLineOfText (Ltc::UiFonts::font (height, true), text, 0.0f, 0.0f);
        // Whitespace counts toward the width.
        return line.getBoundingBox (0, line.getNumGlyphs(), true).getWidth();
    }

    std::map<juce::String, float> allParameters (TessmarLTCGeneratorAudioProcessor& p)
    {
        std::map<juce::String, float> values;
        // Records every ranged parameter's value by its id, so a test can show that nothing was
        // written behind its back.
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                values[ranged->getParameterID()] = p.readParam (ranged->getParameterID().toRawUTF8());
        return values;
    }

    class UiTimeDisplayContent : public TestSupport::UiFixture
    {
    protected:
        void SetUp() override
        {
            UiFixture::SetUp();
            // The font scope is held for the whole test and released only after the content in
            // TearDown.
            fonts = std::make_unique<Ltc::UiFonts::Scope>();
        }

        void TearDown() override
        {
            content.reset();
            fonts.reset();
            UiFixture::TearDown();
        }

        TimeDisplayContent& open (int width = 640, int height = 400)
        {
            // Each call builds fresh content in the current theme; a second call replaces the
            // first.
            content = std::make_unique<TimeDisplayContent> (*processor, Ltc::paramIsOn (processor->readParam (Ids::darkTheme)));
            content->setSize (width, height);
            return *content;
        }

        void showOnly (std::initializer_list<int> rows)
        {
            // All four show flags are cleared first, so an empty list hides every read-out.
            for (int r = 0; r < 4; ++r)
                TestSupport::setParam (*processor, showIds[r], 0.0f);
            for (int r : rows)
                TestSupport::setParam (*processor, showIds[r], 1.0f);
        }

        std::unique_ptr<Ltc::UiFonts::Scope> fonts;
        std::unique_ptr<TimeDisplayContent> content;
    };
}

TEST_F (UiTimeDisplayContent, DefaultsShareTheAreaAndFitTheTimeToTheWidth)
{
    TimeDisplayContentTestAccess c (open());
    const auto items = c.buildItems();
    // By default only the generate and LTC rows are shown.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].caption, juce::String::fromUTF8 ("生成时间"));
    EXPECT_EQ (items[1].caption, juce::String::fromUTF8 ("LTC 解码"));
    // LTC has never locked, so it shows dashes.
    EXPECT_EQ (items[1].text, "--:--:--:--");
    EXPECT_EQ (items[0].colour, Ltc::Palette::colour (0));
    EXPECT_EQ (items[1].colour, Ltc::Palette::colour (6));

    EXPECT_EQ (c.readoutArea(), juce::Rectangle<int> (0, 0, 640, 400));
    const auto placed = TimeDisplayContentTestAccess::placeItems (items, c.readoutArea());
    ASSERT_EQ (placed.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        // Equal weights split the 400-pixel height into 200 each, stacked from the top.
        EXPECT_EQ (placed[i].y, (int) i * 200);
        EXPECT_EQ (placed[i].height, 200);
        EXPECT_EQ (placed[i].captionHeight, 32);

        // 124 high unless the text is wider than 632 there; then scaled once.
        const float w = std::ceil (boldWidth (items[i].text, 124.0f));
        // The time is 0.62 × 200 = 124 high; a 640-wide area fits it into 632 pixels, so a wider
        // text is scaled by 632 / width.
        const float expected = w > 632.0f ? 124.0f * 632.0f / w : 124.0f;
        EXPECT_FLOAT_EQ (placed[i].timeHeight, expected);
        // One pixel of slack covers the rounding up of the measured width.
        EXPECT_LE (boldWidth (items[i].text, placed[i].timeHeight), 633.0f);
    }
}

TEST_F (UiTimeDisplayContent, HeightsFollowTheWeightsAndAddUpToTheArea)
{
    struct Case { std::vector<float> weights; int areaHeight; std::vector<int> heights; };
    // Shares are rounded and the last item takes what is left. For 1:1:1 of 400: 133, 133, then
    // 400 − 266 = 134. For 0.5:3:3:0.5 of 232 the total weight is 7: 232 × 0.5 / 7 ≈ 16.6 gives
    // 17, 232 × 3 / 7 ≈ 99.4 gives 99, and the last gets 232 − 215 = 17. A single item fills the
    // area whatever its weight.
    const Case cases[] = {
        { { 1.0f, 3.0f }, 400, { 100, 300 } },
        { { 1.0f, 1.0f, 1.0f }, 400, { 133, 133, 134 } },
        { { 2.5f }, 400, { 400 } },
        { { 0.5f, 3.0f, 3.0f, 0.5f }, 232, { 17, 99, 99, 17 } },
    };

    for (const auto& c : cases)
    {
        std::vector<Item> items;
        for (float w : c.weights)
            items.push_back ({ "Caption", "01:02:03:04", w, juce::Colours::white });

        const auto placed = TimeDisplayContentTestAccess::placeItems (items, { 0, 0, 640, c.areaHeight });
        ASSERT_EQ (placed.size(), c.heights.size());

        int y = 0;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_EQ (placed[i].height, c.heights[i]) << "item " << i << " of " << c.weights.size();
            EXPECT_EQ (placed[i].y, y);
            y += placed[i].height;
        }
        // The heights always add up to the area.
        EXPECT_EQ (y, c.areaHeight);
    }
}

TEST_F (UiTimeDisplayContent, SizesHaveFloorsAndANarrowWindowFitsOnce)
{
    const Item item { "Caption", "23:59:59:29", 1.0f, juce::Colours::white };

    // Tiny items: caption at least 14, time at least 16 before the fit.
    auto placed = TimeDisplayContentTestAccess::placeItems ({ item, item }, { 0, 0, 2000, 40 });
    // Each item is 20 high (40 / 2); 0.62 × 20 = 12.4, so both the caption and the time fall back
    // to their floors.
    EXPECT_EQ (placed[0].captionHeight, 14);
    EXPECT_FLOAT_EQ (placed[0].timeHeight, 16.0f);

    // 200 wide: the time is measured once at 124 and scaled to 192 pixels.
    placed = TimeDisplayContentTestAccess::placeItems ({ item, item }, { 0, 0, 200, 400 });
    // A 200-wide area fits the time into 192 pixels, 8 fewer than its width, as 640 gives 632.
    const float w = std::ceil (boldWidth (item.text, 124.0f));
    ASSERT_GT (w, 192.0f);
    EXPECT_FLOAT_EQ (placed[0].timeHeight, 124.0f * 192.0f / w);

    // Narrower than 18: the fit width does not fall below 10.
    placed = TimeDisplayContentTestAccess::placeItems ({ item }, { 0, 0, 12, 400 });
    // 12 − 8 = 4 would be the fit width; it is raised to 10. The one item is 400 high, so the time
    // is measured at 0.62 × 400.
    EXPECT_FLOAT_EQ (placed[0].timeHeight, 0.62f * 400.0f * 10.0f / std::ceil (boldWidth (item.text, 0.62f * 400.0f)));
}

TEST_F (UiTimeDisplayContent, PlaceholderWhenNothingIsShownInBothLanguages)
{
    showOnly ({});
    TimeDisplayContentTestAccess c (open());
    // Hiding every row leaves no items, so only the placeholder is drawn.
    EXPECT_TRUE (c.buildItems().empty());
    EXPECT_EQ (c.placeholderText(), juce::String::fromUTF8 ("（未勾选任何时间项）"));

    TestSupport::setParam (*processor, Ids::language, 0.0f);
    // The placeholder reads the language each time it is asked, so no pumping is needed.
    EXPECT_EQ (c.placeholderText(), "(No time selected)");

    // Above the open panel.
    c.gearButton().onClick();
    // onClick is called directly, so the panel opens at once and the read-outs shrink to the 232
    // pixels above it.
    EXPECT_EQ (c.readoutArea(), juce::Rectangle<int> (0, 0, 640, 232));
}

TEST_F (UiTimeDisplayContent, PanelRowsAndGear)
{
    TimeDisplayContentTestAccess c (open());
    // The gear sits 8 pixels in from the top and right: 592 + 40 = 632.
    EXPECT_EQ (c.gearButton().getBounds(), juce::Rectangle<int> (592, 8, 40, 32));
    EXPECT_EQ (c.gearButton().getButtonText(), juce::String::fromUTF8 ("⚙"));
    EXPECT_FALSE (c.isPanelOpen());
    EXPECT_FALSE (c.showToggle (0).isVisible());

    // triggerClick is delivered through the message loop, hence the pumping.
    c.gearButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&c] { return c.isPanelOpen(); }));

    // Panel rows are 36 apart, starting 10 below the 232-high read-out area. Each row holds a
    // 108-wide toggle at x 10, a 92-wide colour box at x 124 and a 408-wide slider at x 222 ending
    // at 630.
    const int rowY[] = { 242, 278, 314, 350 };
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE (r);
        EXPECT_TRUE (c.showToggle (r).isVisible());
        EXPECT_TRUE (c.sizeSlider (r).isVisible());
        EXPECT_TRUE (c.colourBox (r).isVisible());
        EXPECT_EQ (c.showToggle (r).getBounds(), juce::Rectangle<int> (10, rowY[r], 108, 32));
        EXPECT_EQ (c.colourBox (r).getBounds(), juce::Rectangle<int> (124, rowY[r], 92, 32));
        EXPECT_EQ (c.sizeSlider (r).getBounds(), juce::Rectangle<int> (222, rowY[r], 408, 32));
    }
    EXPECT_EQ (c.readoutArea(), juce::Rectangle<int> (0, 0, 640, 232));

    // A second direct onClick closes the panel and gives the read-outs the full 400 pixels again.
    c.gearButton().onClick();
    EXPECT_FALSE (c.isPanelOpen());
    EXPECT_FALSE (c.sizeSlider (3).isVisible());
    EXPECT_EQ (c.readoutArea(), juce::Rectangle<int> (0, 0, 640, 400));
}

TEST_F (UiTimeDisplayContent, LtcKeepsItsLastTimeOnlyWhenAskedAndMtcNever)
{
    showOnly ({ 1, 2 });
    TimeDisplayContentTestAccess c (open());
    // The last argument marks drop-frame; the MTC text below shows it as a semicolon before the
    // frames.
    const auto packed = Ltc::packTimecode (1, 2, 3, 4, false);
    const auto text = [&c] (size_t i) { return c.buildItems()[i].text; };

    EXPECT_EQ (text (0), "--:--:--:--"); // never locked
    EXPECT_EQ (text (1), "--:--:--:--");

    processor->ltcDecodedPacked = packed;
    processor->mtcInPacked = Ltc::packTimecode (5, 6, 7, 8, true);
    processor->ltcLocked = true;
    // ltcEverLocked is what allows the last decoded time to stay after the lock is lost.
    processor->ltcEverLocked = true;
    processor->mtcInValid = true;
    EXPECT_EQ (text (0), "01:02:03:04");
    EXPECT_EQ (text (1), "05:06:07;08");

    // Lock lost: kept while keepDecodedTime is on (its default).
    processor->ltcLocked = false;
    processor->mtcInValid = false;
    EXPECT_EQ (text (0), "01:02:03:04");
    EXPECT_EQ (text (1), "--:--:--:--");

    // With keepDecodedTime off, LTC shows dashes too, and no pumping is needed.
    TestSupport::setParam (*processor, Ids::keepDecodedTime, 0.0f);
    EXPECT_EQ (text (0), "--:--:--:--");
    EXPECT_EQ (text (1), "--:--:--:--");
}

TEST_F (UiTimeDisplayContent, FollowsLanguageAndThemeWithinATickChangingNoParameter)
{
    // The LTC colour is set to 4 so that its row differs from the defaults; it appears as the
    // yellow entry in colour box 1.
    TestSupport::setParam (*processor, "ltcTimeColour", 4.0f);
    TimeDisplayContentTestAccess c (open());
    const auto before = allParameters (*processor);

    EXPECT_EQ (c.showToggle (3).getButtonText(), juce::String::fromUTF8 ("本机时间"));
    EXPECT_EQ (c.colourBox (1).getText(), juce::String::fromUTF8 ("黄色"));
    EXPECT_EQ (c.captionColour(), juce::Colour (0xff9a9a9a));

    TestSupport::setParam (*processor, Ids::language, 0.0f);
    TestSupport::setParam (*processor, Ids::darkTheme, 0.0f);
    [[maybe_unused]] const auto start = juce::Time::getMillisecondCounter(); // unused in the sanitizer trees
    // The content is not told of either change, so this waits for its tick to update the captions
    // and their colour.
    ASSERT_TRUE (TestSupport::pumpUntil ([&c] { return c.caption (0) == "Generate" && c.captionColour() == juce::Colour (0xff666666); }));
    // One tick is 100 ms; the sanitizer tree may be slower to get there.
#ifndef TCT_SANITIZE_BUILD
    EXPECT_LE (juce::Time::getMillisecondCounter() - start, 250u);
#endif

    const char* const english[] = { "Generate", "LTC Decode", "MTC Decode", "Local Time" };
    // The colour indices each row shows: generate 0, LTC 4 as set above, MTC 6, local time 2.
    const int colours[] = { 0, 4, 6, 2 };
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE (r);
        EXPECT_EQ (c.caption (r), english[r]);
        EXPECT_EQ (c.showToggle (r).getButtonText(), english[r]);
        EXPECT_EQ (c.colourBox (r).getNumItems(), 10);
        EXPECT_EQ (c.colourBox (r).getSelectedItemIndex(), colours[r]);
        EXPECT_EQ (c.colourBox (r).getText(), Ltc::Palette::names (false)[colours[r]]);
        EXPECT_EQ (c.showToggle (r).findColour (juce::ToggleButton::textColourId), juce::Colour (0xff000000));
    }

    auto after = allParameters (*processor);
    // Only the two parameters this test changed may differ; re-captioning and re-colouring write
    // no parameter.
    after[Ids::language] = before.at (Ids::language);
    after[Ids::darkTheme] = before.at (Ids::darkTheme);
    EXPECT_EQ (after, before);
}

// Typed "nan" would be saved with the project and squeeze every other read-out.
TEST_F (UiTimeDisplayContent, SizeBoxesTakeOnlyFiniteNumbers)
{
    TimeDisplayContentTestAccess c (open());

    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE (r);
        juce::Label* box = nullptr;
        // The slider's text entry box is its Label child.
        for (auto* child : c.sizeSlider (r).getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr);

        // None of these typed texts changes the size, which stays at its default of 1.0; an empty
        // entry included.
        for (const char* typed : { "nan", "inf", "abc", "" })
        {
            box->setText (typed, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (processor->readParam (sizeIds[r]), 1.0f) << typed;
        }

        // A finite number is written as typed.
        box->setText ("2.5", juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor->readParam (sizeIds[r]), 2.5f);
    }

    const auto placed = TimeDisplayContentTestAccess::placeItems (c.buildItems(), c.readoutArea());
    ASSERT_EQ (placed.size(), 2u);
    // All sizes are now 2.5, so the two default rows still weigh the same and each gets 200.
    EXPECT_EQ (placed[0].height, 200);
}

TEST_F (UiTimeDisplayContent, Screenshots)
{
    processor->ltcDecodedPacked = Ltc::packTimecode (10, 20, 30, 12, false);
    processor->ltcEverLocked = true;
    processor->mtcInPacked = Ltc::packTimecode (9, 59, 58, 24, false);
    processor->mtcInValid = true;
    showOnly ({ 0, 1, 2, 3 });
    // The generate row gets weight 2, so it takes twice the height of each other row.
    TestSupport::setParam (*processor, Ids::sizeGenTime, 2.0f);

    auto& dark = open();
    EXPECT_TRUE (TestSupport::saveScreenshot (dark, "time-display-dark").existsAsFile());
    TimeDisplayContentTestAccess (dark).gearButton().onClick();
    EXPECT_TRUE (TestSupport::saveScreenshot (dark, "time-display-dark-panel").existsAsFile());

    // The parameters change before each open(), since each new content takes the theme and
    // language it is built with.
    TestSupport::setParam (*processor, Ids::darkTheme, 0.0f);
    TestSupport::setParam (*processor, Ids::language, 0.0f);
    auto& light = open();
    EXPECT_TRUE (TestSupport::saveScreenshot (light, "time-display-light").existsAsFile());
    TimeDisplayContentTestAccess (light).gearButton().onClick();
    EXPECT_TRUE (TestSupport::saveScreenshot (light, "time-display-light-panel").existsAsFile());

    TestSupport::setParam (*processor, Ids::darkTheme, 1.0f);
    TestSupport::setParam (*processor, Ids::language, 1.0f);
    // Hiding every row gives the placeholder shots, in Chinese and dark.
    showOnly ({});
    auto& empty = open();
    EXPECT_TRUE (TestSupport::saveScreenshot (empty, "time-display-placeholder-zh").existsAsFile());
    TimeDisplayContentTestAccess (empty).gearButton().onClick();
    EXPECT_TRUE (TestSupport::saveScreenshot (empty, "time-display-placeholder-zh-panel").existsAsFile());
}
