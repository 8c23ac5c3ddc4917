/*
 * Checks where the editor places its controls at several host sizes, against tables of expected
 * rectangles keyed by control name. designTable gives every control at 560 x 708 in English.
 * chineseTable moves only the manual-rate controls, and doubled multiplies a table by two for 1120
 * x 1416. expectLayout compares a table with what layoutControls and layoutControl read from the
 * open editor, so each test calls open() and setSize before it. The other tests cover rounding at
 * 1.25, font scale below one half, when the look-and-feel is rebuilt, the starting language and
 * the constrainer's range.
 */
#include "support/EditorLayoutControls.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using TestSupport::EditorLayoutFixture;
using TestSupport::layoutControl;
using TestSupport::layoutControls;

// Where the editor's controls stand at the sizes a host may give it. The
// rectangles are golden values: an independent model of the layout's rules
// gave the same numbers.

namespace
{
    using Editor = TessmarLTCGeneratorAudioProcessorEditor;

    // One expected control. The name is what layoutControl looks up, with array members suffixed
    // by their index in brackets, and bounds are in editor pixels.
    struct Placed
    {
        std::string name;
        juce::Rectangle<int> bounds;
    };

    using Table = std::vector<Placed>;

    // Four equal controls in a row at the given x.
    void addRow (Table& t, const char* array, std::initializer_list<int> xs, int y, int w, int h)
    {
        // i restarts at zero on each call, so names run array[0], array[1] and so on. The
        // separator rows pass three xs and only get indices 0 to 2.
        size_t i = 0;
        for (auto x : xs)
            t.push_back ({ std::string (array) + "[" + std::to_string (i++) + "]", { x, y, w, h } });
    }

    // 560 x 708, English.
    Table designTable()
    {
        // The three header icons are 48 wide with 8 px between them and end at 548, 12 px from the
        // right of 560. Every full-width element starts at 12 and is 536 wide, keeping the same 12
        // px margin on both sides.
        Table t {
            { "settingsButton", { 388, 12, 48, 46 } }, { "timeDisplayButton", { 444, 12, 48, 46 } },
            { "themeButton", { 500, 12, 48, 46 } }, { "titleLabel", { 18, 12, 362, 46 } },
            { "timecodeLabel", { 12, 70, 536, 60 } },
            { "runGroup", { 12, 142, 536, 142 } },
            { "runButton", { 18, 170, 60, 30 } }, { "pauseButton", { 84, 170, 60, 30 } },
            { "resetButton", { 150, 170, 60, 30 } }, { "jumpButton", { 218, 170, 60, 30 } },
            { "runModeLabel", { 18, 208, 132, 30 } }, { "runModeBox", { 150, 208, 120, 30 } },
            { "jamSyncToggle", { 18, 246, 132, 30 } }, { "jamSyncSourceBox", { 150, 246, 120, 30 } },
            { "timeOffsetGroup", { 12, 296, 536, 66 } },
            { "ltcDecodeGroup", { 12, 374, 536, 96 } },
            { "ltcDecodedLabel", { 18, 398, 320, 30 } }, { "ltcStatusLabel", { 338, 398, 204, 30 } },
            { "ltcAutoRateToggle", { 18, 434, 200, 30 } }, { "ltcManualRateLabel", { 226, 434, 110, 30 } },
            { "ltcManualRateBox", { 336, 434, 206, 30 } },
            { "mtcDecodeGroup", { 12, 482, 536, 96 } },
            { "mtcDecodedLabel", { 18, 506, 320, 30 } }, { "mtcStatusLabel", { 338, 506, 204, 30 } },
            { "mtcAutoRateToggle", { 18, 542, 200, 30 } }, { "mtcManualRateLabel", { 226, 542, 110, 30 } },
            { "mtcManualRateBox", { 336, 542, 206, 30 } },
            { "outputGroup", { 12, 590, 536, 106 } },
            { "frameRateLabel", { 18, 618, 132, 30 } }, { "frameRateBox", { 150, 618, 160, 30 } },
            { "mtcOutputToggle", { 322, 618, 192, 30 } },
            { "outputLevelLabel", { 18, 658, 132, 30 } }, { "outputLevelSlider", { 150, 658, 392, 30 } },
        };

        // Jump editors and their unit labels share xs one row apart (y 170 and 208), 62 px apart.
        // Each 46 px editor is followed by a 16 px separator: 282 + 46 = 328, and 328 + 16 = 344.
        addRow (t, "jumpTimeEditors", { 282, 344, 406, 468 }, 170, 46, 30);
        addRow (t, "jumpSeparators", { 328, 390, 452 }, 170, 16, 30);
        addRow (t, "jumpUnitLabels", { 282, 344, 406, 468 }, 208, 46, 30);
        // Each 34 px start unit label sits right before its start editor: 18 + 34 = 52. Then 52 +
        // 46 = 98 is the first separator, and fields repeat every 96 px.
        addRow (t, "startUnitLabels", { 18, 114, 210, 306 }, 324, 34, 30);
        addRow (t, "startTimeEditors", { 52, 148, 244, 340 }, 324, 46, 30);
        addRow (t, "startSeparators", { 98, 194, 290 }, 324, 16, 30);
        return t;
    }

    // The Chinese caption of the auto-rate toggles is longer: the manual rates move right.
    Table chineseTable()
    {
        auto t = designTable();

        for (auto& p : t)
        {
            // The labels keep their width of 110, so they shift from 226 to 266 and end at 376,
            // where the boxes now begin. The boxes shrink from 206 to 166, so their right edge
            // stays at 542.
            if (p.name == "ltcManualRateLabel" || p.name == "mtcManualRateLabel")
                p.bounds.setX (266);
            else if (p.name == "ltcManualRateBox" || p.name == "mtcManualRateBox")
                p.bounds = p.bounds.withX (376).withWidth (166);
        }

        return t;
    }

    // Takes the table by value and doubles all four numbers of each rectangle. For example,
    // settingsButton {388, 12, 48, 46} becomes {776, 24, 96, 92}.
    Table doubled (Table t)
    {
        for (auto& p : t)
            p.bounds = { p.bounds.getX() * 2, p.bounds.getY() * 2, p.bounds.getWidth() * 2, p.bounds.getHeight() * 2 };
        return t;
    }

    void expectLayout (EditorTestAccess& a, const Table& expected)
    {
        // The count catches a control the editor places but the table lacks, which the per-name
        // checks below would not notice.
        EXPECT_EQ (expected.size(), layoutControls (a).size()) << "every placed control is in the table";

        for (const auto& p : expected)
            EXPECT_EQ (layoutControl (a, p.name).getBounds(), p.bounds) << p.name;
    }

    using UiEditorLayout = EditorLayoutFixture;
}

TEST_F (UiEditorLayout, DesignSizeInEnglishAndInChinese)
{
    auto& a = open();
    // setSize runs the layout that the tables describe. The language changes below do not resize
    // the editor.
    a.editor.setSize (560, 708);

    setLanguage (Ltc::Language::english);
    expectLayout (a, designTable());

    // The same editor, re-laid out for the new language at an unchanged size, must move only the
    // manual-rate controls.
    setLanguage (Ltc::Language::chinese);
    expectLayout (a, chineseTable());

    auto& slider = a.outputLevelSlider();
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_TRUE (slider.isTextBoxEditable());
    // A 90 x 30 text box at scale 1. The next test expects 180 x 60 at scale 2.
    EXPECT_EQ (slider.getTextBoxWidth(), 90);
    EXPECT_EQ (slider.getTextBoxHeight(), 30);
    EXPECT_FLOAT_EQ (a.lookAndFeel().scale, 1.0f);
}

TEST_F (UiEditorLayout, DoubleSizeDoublesEverythingAndTheFonts)
{
    auto& a = open();
    a.editor.setSize (1120, 1416);

    setLanguage (Ltc::Language::english);
    expectLayout (a, doubled (designTable()));
    setLanguage (Ltc::Language::chinese);
    expectLayout (a, doubled (chineseTable()));

    auto& lookAndFeel = a.lookAndFeel();
    EXPECT_FLOAT_EQ (lookAndFeel.scale, 2.0f);
    EXPECT_EQ (layoutControl (a, "titleLabel").getBounds(), juce::Rectangle<int> (36, 24, 724, 92));
    // The slider's design bounds {150, 658, 392, 30} doubled.
    EXPECT_EQ (a.outputLevelSlider().getBounds(), juce::Rectangle<int> (300, 1316, 784, 60));
    EXPECT_EQ (a.outputLevelSlider().getTextBoxWidth(), 180);
    EXPECT_EQ (a.outputLevelSlider().getTextBoxHeight(), 60);

    for (size_t i = 0; i < 4; ++i)
    {
        // Start and jump field fonts are 20 at scale 1, so 40 here.
        EXPECT_FLOAT_EQ (a.startField (i).getFont().getHeight(), 40.0f);
        EXPECT_FLOAT_EQ (a.jumpField (i).getFont().getHeight(), 40.0f);
    }

    // The timecode label's font is 48 at scale 1 and the decoded labels' fonts are 30, each
    // doubled here.
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (a.timecodeLabel()).getHeight(), 96.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (a.ltcDecodedLabel()).getHeight(), 60.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (a.mtcDecodedLabel()).getHeight(), 60.0f);
}

TEST_F (UiEditorLayout, QuarterLargerRoundsHalvesToEvenAndSqueezesTheLastRows)
{
    auto& a = open();
    // 700 / 560 and 885 / 708 both give 1.25, so many design values land on a half. For example,
    // 34 becomes 42.5.
    a.editor.setSize (700, 885);
    setLanguage (Ltc::Language::english);

    const auto bounds = [&a] (const std::string& name) { return layoutControl (a, name).getBounds(); };

    struct Case { const char* name; int width, height; };
    // A width of -1 skips the width check. Heights of 30 become 37.5, which gives 38 in the upper
    // rows and 37 or 36 in the lower rows.
    const Case cases[] = {
        { "startUnitLabels[0]", 42, 37 },   // 42.5 and the time-offset row squeezed
        { "startUnitLabels[3]", 42, 37 },
        { "runButton", 75, 38 },            // rows of 37.5
        { "runModeLabel", 165, 38 },
        { "jamSyncToggle", 165, 37 },
        { "jamSyncSourceBox", 150, 37 },
        { "ltcDecodedLabel", 400, 38 },
        { "ltcAutoRateToggle", 250, 36 },
        { "ltcManualRateLabel", 138, 36 },  // 137.5
        { "mtcAutoRateToggle", 250, 36 },
        { "mtcManualRateLabel", 138, 36 },
        { "frameRateBox", 200, 38 },
        { "outputLevelLabel", 165, 37 },
        { "outputLevelSlider", -1, 37 },
    };

    for (const auto& c : cases)
    {
        if (c.width >= 0)
        {
            EXPECT_EQ (bounds (c.name).getWidth(), c.width) << c.name;
        }

        EXPECT_EQ (bounds (c.name).getHeight(), c.height) << c.name;
    }

    EXPECT_EQ (bounds ("ltcManualRateBox").getHeight(), 36);
    EXPECT_EQ (bounds ("mtcManualRateBox").getHeight(), 36);
    // runModeBox ends at 150 + 120 = 270 at the design size. 270 x 1.25 = 337.5 gives 338.
    EXPECT_EQ (bounds ("runModeBox").getRight(), 338);
    EXPECT_EQ (bounds ("jumpUnitLabels[0]").getX(), 353);
    EXPECT_EQ (bounds ("jumpTimeEditors[0]").getX(), 354);

    // 90 x 1.25 = 112.5 gives the even 112, and 30 x 1.25 = 37.5 gives 38.
    EXPECT_EQ (a.outputLevelSlider().getTextBoxWidth(), 112);
    EXPECT_EQ (a.outputLevelSlider().getTextBoxHeight(), 38);
    EXPECT_FLOAT_EQ (a.lookAndFeel().scale, 1.25f);

    // No control reaches past the group that frames it.
    for (const auto& [group, members] : std::vector<std::pair<std::string, std::vector<std::string>>> {
             { "runGroup", { "jamSyncToggle", "jamSyncSourceBox", "jumpUnitLabels[3]" } },
             { "timeOffsetGroup", { "startTimeEditors[3]" } },
             { "ltcDecodeGroup", { "ltcManualRateBox" } },
             { "mtcDecodeGroup", { "mtcManualRateBox" } },
             { "outputGroup", { "outputLevelSlider", "mtcOutputToggle" } } })
        for (const auto& m : members)
            EXPECT_TRUE (bounds (group).contains (bounds (m))) << m << " in " << group;
}

TEST_F (UiEditorLayout, BelowHalfWidthTheLayoutKeepsScalingButTheFontsStopAtHalf)
{
    auto& a = open();
    // 252 / 560 = 0.45. themeButton {500, 12, 48, 46} times 0.45 is {225, 5.4, 21.6, 20.7},
    // expected as {225, 5, 22, 21}.
    a.editor.setSize (252, 318); // s = 0.45

    EXPECT_EQ (layoutControl (a, "themeButton").getBounds(), juce::Rectangle<int> (225, 5, 22, 21));
    EXPECT_EQ (layoutControl (a, "timecodeLabel").getBounds(), juce::Rectangle<int> (5, 31, 242, 27));
    // Field fonts follow the layout factor itself: 20 x 0.45 = 9.
    EXPECT_FLOAT_EQ (a.jumpField (0).getFont().getHeight(), 20.0f * 0.45f);

    auto& lookAndFeel = a.lookAndFeel();
    // The look-and-feel scale stops at 0.5. So the timecode label font is 48 x 0.5 = 24 and the
    // popup menu font is 20 x 0.5 = 10.
    EXPECT_FLOAT_EQ (lookAndFeel.scale, 0.5f);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (a.timecodeLabel()).getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 10.0f);
}

TEST_F (UiEditorLayout, OnlyAWidthChangeRescalesAndResetsTheLookAndFeelColours)
{
    auto& a = open();
    auto& e = a.editor;
    auto& lookAndFeel = a.lookAndFeel();
    // Any colour the ASSERT below shows to differ from the default, so that a reset can be seen.
    const juce::Colour marked (0xff123456);
    const auto defaultColour = [&lookAndFeel]
    {
        // A fresh LookAndFeel_V4 with the same colour scheme gives the value that a rebuilt
        // look-and-feel reports.
        juce::LookAndFeel_V4 fresh (lookAndFeel.getCurrentColourScheme());
        return fresh.findColour (juce::Label::textColourId);
    };
    ASSERT_NE (defaultColour(), marked);

    e.setSize (560, 708);
    lookAndFeel.setColour (juce::Label::textColourId, marked);

    // A change of height alone keeps scale 1 and the marked colour.
    e.setSize (560, 900);
    EXPECT_FLOAT_EQ (lookAndFeel.scale, 1.0f);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), marked) << "height only: colours kept";

    // One extra pixel of width gives scale 561 / 560 and brings back the default colour.
    e.setSize (561, 900);
    EXPECT_FLOAT_EQ (lookAndFeel.scale, 561.0f / 560.0f);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), defaultColour()) << "one pixel wider: colours reset";

    lookAndFeel.setColour (juce::Label::textColourId, marked);
    // Two width changes in a row. After the second, the colour is the default and the scale is
    // exactly 2.
    e.setSize (1119, 1416);
    e.setSize (1120, 1416);
    EXPECT_FLOAT_EQ (lookAndFeel.scale, 2.0f);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), defaultColour());
}

TEST_F (UiEditorLayout, ANewEditorLaysOutInItsLanguageFromTheStart)
{
    for (const auto language : { Ltc::Language::chinese, Ltc::Language::english })
    {
        // The language parameter is set before open(), so the editor's first layout must already
        // use it. closeEditor lets the next pass open a fresh editor.
        TestSupport::setParam (*processor, Ltc::ParamIds::language, (float) language);
        auto& a = open();
        const auto chinese = language == Ltc::Language::chinese;

        EXPECT_EQ (a.isChinese(), chinese);
        // The expected values are the ones in chineseTable and designTable: label x 266 against
        // 226, and the box 376 + 166 against 336 + 206.
        EXPECT_EQ (layoutControl (a, "ltcManualRateLabel").getX(), chinese ? 266 : 226);
        EXPECT_EQ (layoutControl (a, "mtcManualRateBox").getBounds(),
                   chinese ? juce::Rectangle<int> (376, 542, 166, 30) : juce::Rectangle<int> (336, 542, 206, 30));
        closeEditor();
    }
}

TEST_F (UiEditorLayout, TheConstrainerKeepsAnyRequestedSizeInRangeAtTheDesignRatio)
{
    auto& a = open();
    auto* constrainer = a.editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    const juce::Rectangle<int> requests[] = {
        { 800, 800 }, { 100, 100 }, { 5000, 5000 }, { 1120, 708 }, { 560, 1416 }, { 700, 885 }, { 1200, 1500 }, { 561, 708 },
    };

    for (const auto& request : requests)
    {
        // Each request starts from the design size, so a result never depends on the previous
        // request.
        a.editor.setSize (560, 708);
        a.editor.setBoundsConstrained (request);
        const auto w = a.editor.getWidth(), h = a.editor.getHeight();
        SCOPED_TRACE (request.toString() + " -> " + a.editor.getBounds().toString());

        EXPECT_GE (w, 560);
        EXPECT_LE (w, 1120);
        EXPECT_GE (h, 708);
        EXPECT_LE (h, 1416);
        // The difference is zero at the exact ratio. A bound of 708 lets h differ from w x 708 /
        // 560 by at most 708 / 560, about 1.26 px. For example, w 700 needs h 885.
        EXPECT_LE (std::abs (w * 708 - h * 560), 708) << "within a pixel of 560:708";

        // Laid out for the size it got.
        EXPECT_EQ (layoutControl (a, "themeButton").getRight(), w - juce::roundToInt (12.0f * (float) w / 560.0f));
        // themeButton's right edge keeps a 12 px margin scaled by w / 560. At w 700 that is 700 -
        // round(15) = 685.
        EXPECT_FLOAT_EQ (a.lookAndFeel().scale, (float) w / 560.0f);
    }
}
