// The editor's 10 Hz refresh (read-outs, lock words, detected-rate copies),
// its captions and tooltips in both languages, both themes and the read-out
// colours. The read-outs are driven through the values the processor
// publishes for them.

#include "support/EditorFixture.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    namespace Ids = Ltc::ParamIds;

    using UiEditorReadouts = TestSupport::EditorFixture;
    using UiEditorCaptions = TestSupport::EditorFixture;
    using UiEditorTheme = TestSupport::EditorFixture;

    juce::String u8 (const char* text) { return juce::String::fromUTF8 (text); }

    juce::uint32 textColour (juce::Component& c) { return c.findColour (juce::Label::textColourId).getARGB(); }

    constexpr juce::uint32 red = 0xffff0000, orange = 0xffffa500, limeGreen = 0xff32cd32;
}

// Each case sets the LTC and MTC inputs the same way, so the two status words must agree in text
// and in colour.
TEST_F (UiEditorReadouts, LockWordsForLtcAndMtcInBothLanguages)
{
    // locked feeds both ltcLocked and mtcInValid, autoDetect feeds both auto-detect parameters,
    // and stable feeds both rate-stability flags.
    struct Case { bool locked, autoDetect, stable; const char* zh; const char* en; juce::uint32 colour; };
    // Lock decides first: with no lock the word is Unlocked whatever the other flags say. With a
    // lock it reads Detecting only when auto-detection is on and the rate is not yet stable, and
    // Locked otherwise. For example, the last row is locked with auto off and stable false, and it
    // still shows Locked because a manual rate waits for no detection.
    const Case cases[] = {
        { false, true, true, "未锁定", "Unlocked", red },
        { false, false, false, "未锁定", "Unlocked", red },
        { true, true, false, "识别中", "Detecting", orange },
        { true, true, true, "已锁定", "Locked", limeGreen },
        { true, false, false, "已锁定", "Locked", limeGreen },
    };

    // One editor serves every case. Each tick reads the parameters and the published flags again,
    // so a case must leave nothing behind for the next one.
    auto& ui = open();

    for (const auto& c : cases)
    {
        // Language 0 is English and 1 is Chinese, as the choice of expected word below shows.
        for (int language : { 0, 1 })
        {
            // The trace names the row and the language, so a failure inside the nested loops
            // points at its case.
            SCOPED_TRACE (juce::String (c.en) + " " + juce::String (language) + " locked " + juce::String ((int) c.locked)
                          + " auto " + juce::String ((int) c.autoDetect) + " stable " + juce::String ((int) c.stable));
            set (Ids::language, (float) language);
            set (Ids::decodeAutoDetect, c.autoDetect ? 1.0f : 0.0f);
            set (Ids::mtcAutoDetect, c.autoDetect ? 1.0f : 0.0f);
            // These are the values the processor publishes for the editor. The test writes them
            // directly and the next tick reads them.
            processor->ltcLocked = c.locked;
            processor->ltcSpeedStable = c.stable;
            processor->mtcInValid = c.locked;
            processor->mtcInRateStable = c.stable;
            // Words and colours change only on a refresh tick, so every expectation follows it.
            ui.tick();

            const auto word = language == 1 ? u8 (c.zh) : juce::String (c.en);
            EXPECT_EQ (ui.ltcStatusLabel().getText(), word);
            EXPECT_EQ (ui.mtcStatusLabel().getText(), word);
            // The colour follows the word: red for Unlocked, orange for Detecting, lime green for
            // Locked.
            EXPECT_EQ (textColour (ui.ltcStatusLabel()), c.colour);
            EXPECT_EQ (textColour (ui.mtcStatusLabel()), c.colour);
        }
    }
}

TEST_F (UiEditorReadouts, DecodedTimesWithAndWithoutKeepDecodedTime)
{
    // The last argument selects drop frame. The expected strings below show it as a semicolon
    // before the frames, for example 00:01:00;02.
    const auto t = Ltc::packTimecode (1, 2, 3, 4, false);
    const auto df = Ltc::packTimecode (0, 1, 0, 2, true);

    struct Case
    {
        const char* what;
        // everLocked records whether LTC has locked at any time; a kept LTC time is shown only
        // when it is true.
        Ltc::PackedTimecode ltc; bool ltcLocked, everLocked;
        Ltc::PackedTimecode mtc; bool mtcValid;
        bool keep;
        const char* ltcShown; const char* mtcShown;
    };
    // LTC shows its decoded time while locked, or when keep is on and it has locked before;
    // otherwise it shows dashes. MTC shows its time only while valid, and keep never holds it, as
    // the rows with signals gone show. In "never locked, keep on", ltcLocked and everLocked are
    // both false, so keep has nothing to hold and LTC shows dashes.
    const Case cases[] = {
        { "both locked", t, true, true, t, true, true, "01:02:03:04", "01:02:03:04" },
        { "both locked, keep off", t, true, true, t, true, false, "01:02:03:04", "01:02:03:04" },
        { "signals gone, keep on", t, false, true, t, false, true, "01:02:03:04", "--:--:--:--" },
        { "signals gone, keep off", t, false, true, t, false, false, "--:--:--:--", "--:--:--:--" },
        { "never locked, keep on", t, false, false, t, false, true, "--:--:--:--", "--:--:--:--" },
        { "drop frame", df, true, true, df, true, true, "00:01:00;02", "00:01:00;02" },
        { "drop frame kept", df, false, true, df, false, true, "00:01:00;02", "--:--:--:--" },
    };

    auto& ui = open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // keepDecodedTime is a parameter, so it is set before the tick that reads it.
        set (Ids::keepDecodedTime, c.keep ? 1.0f : 0.0f);
        processor->ltcDecodedPacked = c.ltc;
        processor->ltcLocked = c.ltcLocked;
        processor->ltcEverLocked = c.everLocked;
        processor->mtcInPacked = c.mtc;
        processor->mtcInValid = c.mtcValid;
        ui.tick();

        EXPECT_EQ (ui.ltcDecodedLabel().getText(), c.ltcShown);
        EXPECT_EQ (ui.mtcDecodedLabel().getText(), c.mtcShown);
    }
}

TEST_F (UiEditorReadouts, GeneratedTimeFollowsTheGenerator)
{
    auto& ui = open();

    struct Case { int64_t frame; int row; const char* shown; };
    // At 25 fps, 90000 frames is 90000 / 25 = 3600 s, so row 2 reads 01:00:00:00. Row 3 shows
    // drop-frame notation: 1800 frames at 30 nominal is one minute. At that minute labels 00 and
    // 01 are skipped, so the frame field reads ;02.
    const Case cases[] = { { 90000, 2, "01:00:00:00" }, { 1800, 3, "00:01:00;02" }, { 0, 5, "00:00:00:00" } };

    for (const auto& c : cases)
    {
        processor->currentFrame = c.frame;
        processor->currentRateIndex = c.row;
        ui.tick();
        // The label must equal the processor's own formatted string as well as the literal, so the
        // editor's text and getCurrentTimecodeString cannot drift apart.
        EXPECT_EQ (ui.timecodeLabel().getText(), processor->getCurrentTimecodeString());
        EXPECT_EQ (ui.timecodeLabel().getText(), c.shown);
    }
}

TEST_F (UiEditorReadouts, DetectedRateCopiedOnlyWithAutoDetectionAndALock)
{
    struct Case { bool autoDetect, locked, stable; int detected; float expected; };
    // A detected rate reaches both manual-rate parameters only when auto-detection is on and the
    // input is locked; stability plays no part. Both parameters start at 5 in each case, so an
    // expected 5 means nothing was copied. The row that detects 0 and expects 0 shows that index 0
    // is copied like any other.
    const Case cases[] = {
        { true, true, false, 2, 2 },    // copied while the word still reads "Detecting"
        { true, true, true, 3, 3 },
        { true, true, true, 0, 0 },
        { false, true, true, 3, 5 },    // manual rate: left alone
        { true, false, true, 3, 5 },    // no lock: left alone
        { false, false, false, 3, 5 },
    };

    auto& ui = open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("auto ") + juce::String ((int) c.autoDetect) + " locked " + juce::String ((int) c.locked)
                      + " detected " + juce::String (c.detected));
        set (Ids::decodeAutoDetect, c.autoDetect ? 1.0f : 0.0f);
        set (Ids::mtcAutoDetect, c.autoDetect ? 1.0f : 0.0f);
        // These are reset to 5 before every case, so a value copied in an earlier row cannot pass
        // for this row's result.
        set (Ids::decodeFrameRate, 5);
        set (Ids::mtcFrameRate, 5);
        processor->ltcLocked = c.locked;
        processor->ltcSpeedStable = c.stable;
        processor->ltcDetectedRateIndex = c.detected;
        processor->mtcInValid = c.locked;
        processor->mtcInRateStable = c.stable;
        processor->mtcInRateIndex = c.detected;
        ui.tick();

        EXPECT_EQ (param (Ids::decodeFrameRate), c.expected);
        EXPECT_EQ (param (Ids::mtcFrameRate), c.expected);
        // The combo boxes must show the same index as the parameters, so the copy also reaches the
        // visible controls.
        EXPECT_EQ (ui.ltcManualRateBox().getSelectedItemIndex(), (int) c.expected);
        EXPECT_EQ (ui.mtcManualRateBox().getSelectedItemIndex(), (int) c.expected);
        // A manual rate box is enabled only when its auto-detection is off, whether or not there
        // is a lock.
        EXPECT_EQ (ui.ltcManualRateBox().isEnabled(), ! c.autoDetect);
        EXPECT_EQ (ui.mtcManualRateBox().isEnabled(), ! c.autoDetect);
    }
}

TEST_F (UiEditorCaptions, EveryCaptionAndTooltipInBothLanguages)
{
    using Text = std::function<juce::String (EditorTestAccess&)>;

    // Each helper wraps an EditorTestAccess getter, passed as a member pointer, in a Text
    // callable. The table can then hold groups, labels, buttons, tooltips and combo items in one
    // column and read them from whichever editor check is given.
    const auto group = [] (juce::GroupComponent& (EditorTestAccess::*get)()) -> Text { return [get] (EditorTestAccess& a) { return (a.*get)().getText(); }; };
    const auto label = [] (juce::Label& (EditorTestAccess::*get)()) -> Text { return [get] (EditorTestAccess& a) { return (a.*get)().getText(); }; };
    // text and tip take the getter as auto, so one lambda serves the getters of every button type.
    const auto text = [] (auto get) -> Text { return [get] (EditorTestAccess& a) { return (a.*get)().getButtonText(); }; };
    // The tooltip window's own answer is checked on a real display
    // (UiEditorOnScreen); off screen the framework gives no tips at all.
    const auto tip = [] (auto get) -> Text { return [get] (EditorTestAccess& a) { return (a.*get)().getTooltip(); }; };
    // unit reads unit label i (0 to 3 for hours, minutes, seconds and frames) of either the start
    // fields or the jump fields.
    const auto unit = [] (bool start, size_t i) -> Text { return [start, i] (EditorTestAccess& a) { return (start ? a.startUnit (i) : a.jumpUnit (i)).getText(); }; };
    // runModeItem reads a run-mode combo item's text by position, not by item ID.
    const auto runModeItem = [] (int index) -> Text { return [index] (EditorTestAccess& a) { return a.runModeBox().getItemText (index); }; };

    struct Case { const char* what; Text shown; const char* zh; const char* en; };
    // Some rows hold the same text in both languages: the title, and the empty theme and run
    // tooltips. Those rows check that the text stays the same whichever language is set.
    const Case cases[] = {
        { "ltcDecodeGroup", group (&EditorTestAccess::ltcDecodeGroup), "LTC解码", "LTC Decode" },
        { "mtcDecodeGroup", group (&EditorTestAccess::mtcDecodeGroup), "MTC解码", "MTC Decode" },
        { "runGroup", group (&EditorTestAccess::runGroup), "运行", "Run" },
        { "timeOffsetGroup", group (&EditorTestAccess::timeOffsetGroup), "时间偏移", "Time Offset" },
        { "outputGroup", group (&EditorTestAccess::outputGroup), "输出", "Output" },
        { "runButton", text (&EditorTestAccess::runButton), "运行", "Run" },
        { "pauseButton", text (&EditorTestAccess::pauseButton), "暂停", "Pause" },
        { "resetButton", text (&EditorTestAccess::resetButton), "重置", "Reset" },
        { "jumpButton", text (&EditorTestAccess::jumpButton), "跳转", "Load" },
        { "frameRateLabel", label (&EditorTestAccess::frameRateLabel), "帧率", "Frame Rate" },
        { "runModeLabel", label (&EditorTestAccess::runModeLabel), "运行模式", "Run Mode" },
        { "outputLevelLabel", label (&EditorTestAccess::outputLevelLabel), "输出电平", "Output Level" },
        { "jamSyncToggle", text (&EditorTestAccess::jamSyncToggle), "外部同步", "Jam Sync" },
        { "reset tooltip", tip (&EditorTestAccess::resetButton), "重置已运行时间", "Reset elapsed time" },
        { "jump tooltip", tip (&EditorTestAccess::jumpButton), "跳转到指定时间", "Jump to a timecode" },
        { "settings tooltip", tip (&EditorTestAccess::settingsButton), "设置", "Settings" },
        { "time display tooltip", tip (&EditorTestAccess::timeDisplayButton), "打开时间显示窗口", "Open Time Display" },
        { "theme tooltip", tip (&EditorTestAccess::themeButton), "", "" },
        { "run tooltip", tip (&EditorTestAccess::runButton), "", "" },
        { "start H", unit (true, 0), "时", "H" }, { "start M", unit (true, 1), "分", "M" },
        { "start S", unit (true, 2), "秒", "S" }, { "start F", unit (true, 3), "帧", "F" },
        { "jump H", unit (false, 0), "时", "H" }, { "jump M", unit (false, 1), "分", "M" },
        { "jump S", unit (false, 2), "秒", "S" }, { "jump F", unit (false, 3), "帧", "F" },
        { "run mode 1", runModeItem (0), "自由运行", "Free Run" },
        { "run mode 2", runModeItem (1), "跟随宿主", "Follow DAW" },
        { "ltcAutoRateToggle", text (&EditorTestAccess::ltcAutoRateToggle), "自动帧率识别", "Auto Frame Rate" },
        { "ltcManualRateLabel", label (&EditorTestAccess::ltcManualRateLabel), "手动帧率", "Manual Rate" },
        { "mtcAutoRateToggle", text (&EditorTestAccess::mtcAutoRateToggle), "自动帧率识别", "Auto Frame Rate" },
        { "mtcManualRateLabel", label (&EditorTestAccess::mtcManualRateLabel), "手动帧率", "Manual Rate" },
        { "mtcOutputToggle", text (&EditorTestAccess::mtcOutputToggle), "MTC 输出", "MTC Output" },
        { "titleLabel", label (&EditorTestAccess::titleLabel), "Tessmar Timecode Tool", "Tessmar Timecode Tool" },
    };

    // Besides every caption, check confirms that the run-mode items keep IDs 1 and 2 in both
    // languages.
    const auto check = [&cases] (EditorTestAccess& a, bool chinese)
    {
        EXPECT_EQ (a.isChinese(), chinese);

        for (const auto& c : cases)
            EXPECT_EQ (c.shown (a), chinese ? u8 (c.zh) : juce::String (c.en)) << c.what << (chinese ? " (Chinese)" : " (English)");

        EXPECT_EQ (a.runModeBox().getItemId (0), 1);
        EXPECT_EQ (a.runModeBox().getItemId (1), 2);
    };

    // A new editor speaks the language chosen when it opens (Chinese by default).
    ASSERT_EQ (param (Ids::language), 1.0f);
    // The language parameter is 1 at this point, so the new editor must come up entirely in
    // Chinese.
    check (open(), true);
    set (Ids::language, 0);
    // The language is set to 0 before a second open, so the new editor comes up in English.
    check (open(), false);

    // A change of language reaches the captions only through updateLanguage,
    // the status words at the next refresh; the run-mode choice stays.
    set (Ids::runMode, 1);
    // The language was 0 from the step before, so the open editor is English while the parameter
    // now says Chinese. runMode was set to 1 first so the steps below can see that updateLanguage
    // keeps both the selection and the parameter.
    set (Ids::language, 1);
    editorAccess->tick();
    // After one tick the status word is already Chinese, while the run button below is still
    // English.
    EXPECT_EQ (editorAccess->ltcStatusLabel().getText(), u8 ("未锁定"));
    EXPECT_EQ (editorAccess->runButton().getButtonText(), "Run");
    EXPECT_EQ (editorAccess->runModeBox().getSelectedItemIndex(), 1);

    // updateLanguage rewrites the captions in Chinese and leaves the run-mode box on index 1.
    editorAccess->editor.updateLanguage();
    check (*editorAccess, true);
    EXPECT_EQ (editorAccess->runModeBox().getSelectedItemIndex(), 1);
    EXPECT_EQ (param (Ids::runMode), 1.0f);

    // Switching back covers the Chinese-to-English path of updateLanguage with the same run mode.
    set (Ids::language, 0);
    editorAccess->editor.updateLanguage();
    check (*editorAccess, false);
    EXPECT_EQ (editorAccess->runModeBox().getSelectedItemIndex(), 1);
    EXPECT_EQ (param (Ids::runMode), 1.0f);
}

TEST_F (UiEditorTheme, BothThemesColourTheSchemeTheControlsAndTheBackground)
{
    using Slot = juce::LookAndFeel_V4::ColourScheme::UIColour;

    struct Theme
    {
        bool dark;
        // Entry i is compared with ColourScheme slot i cast from 0 to 8. Entry 0 is also the
        // colour the painted background must show.
        juce::uint32 scheme[9];   // in the scheme's slot order
        // text is expected on combo boxes, on toggle text and ticks, on the slider thumb and text
        // box, and in the time fields. outline applies to the slider's text box and the fields,
        // and fieldBackground to the fields' background.
        juce::uint32 text, track, outline, fieldBackground;
    };
    const Theme themes[] = {
        { true, { 0xff1a1a1a, 0xff2a2a2a, 0xff2a2a2a, 0xff555555, 0xffffffff, 0xff3a3a3a, 0xffffffff, 0xff4a4a4a, 0xffffffff },
          0xffffffff, 0xff888888, 0xff555555, 0xff2a2a2a },
        { false, { 0xffd8d8d8, 0xffffffff, 0xffffffff, 0xff909090, 0xff000000, 0xffe8e8e8, 0xff000000, 0xffdddddd, 0xff000000 },
          0xff000000, 0xff555555, 0xff909090, 0xffffffff },
    };

    // Each theme is checked twice. On the first pass each theme opens a new editor. On the second
    // pass no editor is opened: the last one stays and only darkTheme changes, so the colours must
    // follow a switch made while the editor is open.
    for (bool opened : { false, true })
    {
        for (const auto& t : themes)
        {
            SCOPED_TRACE (juce::String (t.dark ? "dark" : "light") + (opened ? ", switched while open" : ", when opened"));
            set (Ids::darkTheme, t.dark ? 1.0f : 0.0f);

            if (! opened)
                open();

            auto& a = *editorAccess;
            // This reads the scheme the editor's look-and-feel holds now, after the theme
            // parameter was set.
            const auto scheme = a.lookAndFeel().getCurrentColourScheme();

            for (int slot = 0; slot < 9; ++slot)
                EXPECT_EQ (scheme.getUIColour ((Slot) slot).getARGB(), t.scheme[slot]) << "slot " << slot;

            for (auto* box : { &a.frameRateBox(), &a.runModeBox(), &a.ltcManualRateBox(), &a.mtcManualRateBox(), &a.jamSyncSourceBox() })
                EXPECT_EQ (box->findColour (juce::ComboBox::textColourId).getARGB(), t.text);

            for (auto* toggle : { &a.ltcAutoRateToggle(), &a.mtcAutoRateToggle(), &a.mtcOutputToggle(), &a.jamSyncToggle() })
            {
                EXPECT_EQ (toggle->findColour (juce::ToggleButton::textColourId).getARGB(), t.text);
                EXPECT_EQ (toggle->findColour (juce::ToggleButton::tickColourId).getARGB(), t.text);
            }

            auto& slider = a.outputLevelSlider();
            EXPECT_EQ (slider.findColour (juce::Slider::trackColourId).getARGB(), t.track);
            EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId).getARGB(), t.text);
            EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId).getARGB(), t.text);
            EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), t.outline);

            // Indices 0 to 3 are the start fields and 4 to 7 the jump fields, reached as i - 4.
            for (size_t i = 0; i < 8; ++i)
            {
                auto& field = i < 4 ? a.startField (i) : a.jumpField (i - 4);
                EXPECT_EQ (field.findColour (juce::TextEditor::textColourId).getARGB(), t.text);
                EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId).getARGB(), t.fieldBackground);
                EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId).getARGB(), t.outline);
            }

            // The background, painted by the editor itself.
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            {
                // The Graphics context lives in its own block, so drawing into the image is
                // finished before its pixels are read.
                juce::Graphics g (image);
                // paint is called directly, not paintEntireComponent, so only the editor's own
                // background reaches the image and child controls cannot cover the sampled pixels.
                editor->paint (g);
            }

            // Three points, from the top-left corner along the diagonal, must all show scheme slot
            // 0.
            for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (280, 354), juce::Point<int> (559, 707) })
                EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), t.scheme[0]);
        }
    }
}

TEST_F (UiEditorTheme, ReadoutColoursFromThePalette)
{
    // The defaults: the generated time lime green, both decoded times cyan, on black.
    auto& a = open();
    EXPECT_EQ (textColour (a.timecodeLabel()), limeGreen);
    EXPECT_EQ (textColour (a.ltcDecodedLabel()), 0xff00ffffu);
    EXPECT_EQ (textColour (a.mtcDecodedLabel()), 0xff00ffffu);

    // All three read-outs share a black background whatever colour their text uses.
    for (auto* readout : { &a.timecodeLabel(), &a.ltcDecodedLabel(), &a.mtcDecodedLabel() })
        EXPECT_EQ (readout->findColour (juce::Label::backgroundColourId).getARGB(), 0xff000000u);

    // Other choices show once applyTimecodeColour runs; the status words keep theirs.
    set (Ids::timecodeColour, 9);
    // Both colour choices are changed before the refresh, to show that a tick alone does not apply
    // them.
    set (Ids::decodeTimeColour, 3);
    a.tick();
    // Still lime green after the tick: the refresh leaves the read-out colours alone.
    EXPECT_EQ (textColour (a.timecodeLabel()), limeGreen);
    // applyTimecodeColour takes index 9 for the generated time and index 3 for both decoded times
    // through Palette::colour.
    a.editor.applyTimecodeColour();
    EXPECT_EQ (textColour (a.timecodeLabel()), Ltc::Palette::colour (9).getARGB());
    EXPECT_EQ (textColour (a.ltcDecodedLabel()), Ltc::Palette::colour (3).getARGB());
    EXPECT_EQ (textColour (a.mtcDecodedLabel()), Ltc::Palette::colour (3).getARGB());
    // The status word keeps the red set by the refresh with no lock; the palette change does not
    // touch it.
    EXPECT_EQ (textColour (a.ltcStatusLabel()), red);
}
