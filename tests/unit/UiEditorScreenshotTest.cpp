#include "support/EditorLayoutControls.h"

#include <gtest/gtest.h>

using TestSupport::EditorLayoutFixture;
using TestSupport::layoutControls;

// The whole editor as a user sees it, in both languages and themes at three
// sizes, with live read-outs and lock words, and its tooltips: written to
// <build>/screenshots/ for a person to look at, and checked for what a person
// would reject there (controls on top of each other, texts that do not fit
// their control).

namespace
{
    using UiEditorScreenshot = EditorLayoutFixture;

    struct Look { const char* name; int language; bool dark; };
    const Look kLooks[] = { { "en-dark", Ltc::Language::english, true }, { "zh-light", Ltc::Language::chinese, false } };
    const std::pair<int, int> kSizes[] = { { 560, 708 }, { 700, 885 }, { 1120, 1416 } };

    // What the engine publishes while LTC is locked and MTC is still settling.
    void publishLiveReadouts (TessmarLTCGeneratorAudioProcessor& p)
    {
        p.currentFrame = ((1 * 60 + 23) * 60 + 45) * 25 + 12; // 01:23:45:12 at the default 25 fps
        p.ltcDecodedPacked = Ltc::packTimecode (10, 20, 30, 12, false);
        p.ltcLocked = true;
        p.ltcSpeedStable = true;
        p.ltcEverLocked = true;
        p.mtcInPacked = Ltc::packTimecode (10, 20, 30, 10, false);
        p.mtcInValid = true;
        p.mtcInRateStable = false;
    }

    bool isGroup (juce::Component* c) { return dynamic_cast<juce::GroupComponent*> (c) != nullptr; }

    // Space a label leaves for its text, and the text's width in its font.
    void expectTextFits (juce::Label& label, const std::string& name)
    {
        if (label.getText().isEmpty())
            return;

        const auto font = label.getLookAndFeel().getLabelFont (label);
        const auto room = label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        EXPECT_LE (font.getStringWidthFloat (label.getText()), (float) room.getWidth()) << name << " \"" << label.getText() << "\"";
    }

    void expectTextFits (juce::ToggleButton& toggle, const std::string& name, float scale)
    {
        const auto fontSize = 20.0f * scale;
        const auto width = Ltc::UiFonts::font (fontSize).getStringWidthFloat (toggle.getButtonText());
        EXPECT_LE (width + 1.1f * fontSize + 12.0f, (float) toggle.getWidth()) << name << " \"" << toggle.getButtonText() << "\"";
    }
}

TEST_F (UiEditorScreenshot, BothLooksAtThreeSizesWithLiveReadouts)
{
    for (const auto& look : kLooks)
        for (const auto& [w, h] : kSizes)
        {
            const auto name = juce::String ("editor-") + look.name + "-" + juce::String (w) + "x" + juce::String (h);
            SCOPED_TRACE (name);

            TestSupport::setParam (*processor, Ltc::ParamIds::language, (float) look.language);
            TestSupport::setParam (*processor, Ltc::ParamIds::darkTheme, look.dark ? 1.0f : 0.0f);
            TestSupport::setParam (*processor, Ltc::ParamIds::jamSync, 1.0f);
            TestSupport::setParam (*processor, Ltc::ParamIds::mtcOutput, 1.0f);
            publishLiveReadouts (*processor);

            auto& a = open();
            a.tick();
            a.editor.setSize (w, h);
            ASSERT_EQ (a.editor.getBounds(), juce::Rectangle<int> (w, h));

            const auto controls = layoutControls (a);

            for (size_t i = 0; i < controls.size(); ++i)
            {
                const auto& [name1, c1] = controls[i];
                EXPECT_TRUE (c1->isVisible()) << name1;
                EXPECT_TRUE (a.editor.getLocalBounds().contains (c1->getBounds())) << name1;

                for (size_t j = i + 1; j < controls.size(); ++j)
                    if (! isGroup (c1) && ! isGroup (controls[j].second))
                    {
                        EXPECT_FALSE (c1->getBounds().intersects (controls[j].second->getBounds()))
                            << name1 << " overlaps " << controls[j].first;
                    }

                if (auto* label = dynamic_cast<juce::Label*> (c1))
                    expectTextFits (*label, name1);
                else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (c1))
                    expectTextFits (*toggle, name1, a.lookAndFeel().scale);
            }

            EXPECT_EQ (a.ltcDecodedLabel().getText(), "10:20:30:12");
            EXPECT_TRUE (TestSupport::saveScreenshot (a.editor, name).existsAsFile());
            closeEditor();
        }
}

// Following the host: transport buttons, frame-rate box and jump fields
// disabled (editor-zh-dark-follow-daw.png).
TEST_F (UiEditorScreenshot, FollowDawWithItsDisabledControls)
{
    TestSupport::setParam (*processor, Ltc::ParamIds::language, (float) Ltc::Language::chinese);
    TestSupport::setParam (*processor, Ltc::ParamIds::runMode, 1.0f);
    publishLiveReadouts (*processor);
    auto& a = open();
    a.tick();
    EXPECT_FALSE (a.jumpField (0).isEnabled());
    EXPECT_TRUE (TestSupport::saveScreenshot (a.editor, "editor-zh-dark-follow-daw").existsAsFile());
}

// Each button's tooltip as the editor's tooltip window shows it, one under the
// other: tooltips-zh.png and tooltips-en.png.
TEST_F (UiEditorScreenshot, TooltipsInBothLanguages)
{
    for (const auto& look : kLooks)
    {
        SCOPED_TRACE (look.name);
        TestSupport::setParam (*processor, Ltc::ParamIds::language, (float) look.language);
        TestSupport::setParam (*processor, Ltc::ParamIds::darkTheme, look.dark ? 1.0f : 0.0f);
        auto& a = open();

        // Drawn by the tooltip window itself onto the editor's background, as
        // on screen (a snapshot of the window alone leaves its rounded corners
        // unpainted).
        juce::Array<juce::Rectangle<int>> sizes;
        const auto buttons = { &a.resetButton(), &a.jumpButton(), &a.settingsButton(), &a.timeDisplayButton() };
        for (auto* button : buttons)
        {
            a.tooltipWindow().displayTip (button->getScreenBounds().getCentre(), button->getTooltip());
            sizes.add (a.tooltipWindow().getLocalBounds());
        }

        int width = 0, height = 8;
        for (const auto& size : sizes)
        {
            width = juce::jmax (width, size.getWidth() + 16);
            height += size.getHeight() + 8;
        }

        juce::Image sheet (juce::Image::ARGB, width, height, true);
        juce::Graphics g (sheet);
        g.fillAll (a.editor.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

        int y = 8;
        for (auto* button : buttons)
        {
            a.tooltipWindow().displayTip (button->getScreenBounds().getCentre(), button->getTooltip());
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ 8, y });
            a.tooltipWindow().paintEntireComponent (g, false);
            y += a.tooltipWindow().getHeight() + 8;
        }

        const auto language = look.language == Ltc::Language::chinese ? "zh" : "en";
        EXPECT_TRUE (TestSupport::saveImage (sheet, juce::String ("tooltips-") + language).existsAsFile());
        closeEditor();
    }
}
