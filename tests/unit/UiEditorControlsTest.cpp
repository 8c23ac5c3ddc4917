// The editor's controls: what a new editor shows and binds, the jump, the
// start and jump field commits, the frame-rate change, the mode rules, the
// wrapper rules, and the toggles' and theme button's effects.

#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <functional>

namespace
{
    namespace Ids = Ltc::ParamIds;

    using UiEditor = TestSupport::EditorFixture;
    using TestSupport::flushMessages;

    // Builds text from UTF-8 bytes, so non-ASCII input reaches the editor intact.
    juce::String u8 (const char* text) { return juce::String::fromUTF8 (text); }
    // One character from a code point, for comparison with the icon buttons' glyphs.
    juce::String glyph (int code) { return juce::String::charToString ((juce::juce_wchar) code); }

    // The slider's text box is a Label child; this returns the first one found, or nullptr when
    // the slider has none.
    juce::Label* textBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;

        return nullptr;
    }

    // Pairs each item's text with its ID as text#id, so one comparison checks both the names and
    // the IDs.
    juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray texts;

        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));

        return texts;
    }
}

TEST_F (UiEditor, NewEditorShowsTheStartTimeZeroJumpFieldsAndNoDecodedTime)
{
    set (Ids::startHour, 1);
    set (Ids::startMinute, 2);
    set (Ids::startSecond, 34);
    set (Ids::startFrame, 9);
    // The start parameters are written before open, so the new editor must read them while it is
    // built.
    auto& ui = open();

    // 560 x 708 is both the opening size and the minimum; the maximum is exactly twice each side,
    // and the aspect ratio stays fixed between them.
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 708);
    ASSERT_NE (editor->getConstrainer(), nullptr);
    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), 560);
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 708);
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 1120);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 1416);
    EXPECT_DOUBLE_EQ (editor->getConstrainer()->getFixedAspectRatio(), 560.0 / 708.0);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (&editor->getLookAndFeel(), &ui.lookAndFeel());

    // Each start field shows its parameter padded to two digits.
    const char* startTexts[] = { "01", "02", "34", "09" };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (ui.startField (i).getText(), startTexts[i]) << i;
        // Jump fields start at zero whatever the start time is.
        EXPECT_EQ (ui.jumpField (i).getText(), "00") << i;
        EXPECT_FLOAT_EQ (ui.startField (i).getFont().getHeight(), 20.0f);
        EXPECT_EQ (ui.startField (i).getJustificationType(), juce::Justification::centred);
    }

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (ui.startSeparator (i).getText(), ":");
        EXPECT_EQ (ui.jumpSeparator (i).getText(), ":");
    }

    EXPECT_EQ (ui.titleLabel().getText(), "Tessmar Timecode Tool");
    EXPECT_EQ (ui.timecodeLabel().getText(), processor->getCurrentTimecodeString());
    // Placeholder shown while no time has been decoded.
    EXPECT_EQ (ui.ltcDecodedLabel().getText(), "--:--:--:--");
    EXPECT_EQ (ui.mtcDecodedLabel().getText(), "--:--:--:--");

    // Names by which the look-and-feel picks fonts and drawing.
    const std::pair<juce::Component*, const char*> names[] = {
        { &ui.timecodeLabel(), "timecode" }, { &ui.titleLabel(), "name" }, { &ui.ltcDecodedLabel(), "decoded" },
        { &ui.mtcDecodedLabel(), "mtc" }, { &ui.themeButton(), "icon" }, { &ui.settingsButton(), "icon" },
        { &ui.timeDisplayButton(), "icon" }, { &ui.mtcOutputToggle(), "mtcOutput" },
    };

    for (const auto& [component, name] : names)
        EXPECT_EQ (component->getName(), name);

    EXPECT_EQ (ui.timeDisplayButton().getButtonText(), glyph (0x29C9));
    EXPECT_EQ (ui.settingsButton().getButtonText(), glyph (0x2699));
    EXPECT_EQ (ui.themeButton().getButtonText(), glyph (0x263E)) << "dark by default";

    for (auto* label : { &ui.timecodeLabel(), &ui.ltcDecodedLabel(), &ui.mtcDecodedLabel() })
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getARGB(), 0xff000000u);

    // Item IDs are the table row plus one, since a JUCE ComboBox item ID must not be 0.
    const juce::StringArray rates { "23.976#1", "24#2", "25#3", "29.97 DF#4", "29.97 NDF#5", "30#6" };
    EXPECT_EQ (itemTexts (ui.frameRateBox()), rates);
    EXPECT_EQ (itemTexts (ui.ltcManualRateBox()), rates);
    EXPECT_EQ (itemTexts (ui.mtcManualRateBox()), rates);
    // Parameter values 0, 1 and 2 for LTC, MTC and OSC appear as IDs 1 to 3.
    EXPECT_EQ (itemTexts (ui.jamSyncSourceBox()), (juce::StringArray { "LTC#1", "MTC#2", "OSC#3" }));

    // Every control is a visible child; the tooltip window is a hidden one.
    int visibleChildren = 0;

    for (auto* child : editor->getChildren())
        visibleChildren += child->isVisible() ? 1 : 0;

    EXPECT_EQ (visibleChildren, 56) << "55 controls and the resize corner";
    EXPECT_EQ (ui.tooltipWindow().getParentComponent(), editor.get());
    EXPECT_FALSE (ui.tooltipWindow().isVisible());
}

TEST_F (UiEditor, ControlsAreBoundToTheirParametersBothWays)
{
    auto& ui = open();

    // Parameter to control: frameRate 4 selects ID 5, decodeFrameRate 0 selects ID 1, mtcFrameRate
    // 5 selects ID 6, and jam-sync source 1 selects ID 2.
    set (Ids::frameRate, 4);
    set (Ids::decodeFrameRate, 0);
    set (Ids::mtcFrameRate, 5);
    set (Ids::jamSyncSource, 1);
    set (Ids::outputLevelDb, -30.5f);
    set (Ids::mtcOutput, 0);
    EXPECT_EQ (ui.frameRateBox().getSelectedId(), 5);
    EXPECT_EQ (ui.ltcManualRateBox().getSelectedId(), 1);
    EXPECT_EQ (ui.mtcManualRateBox().getSelectedId(), 6);
    EXPECT_EQ (ui.jamSyncSourceBox().getSelectedId(), 2);
    EXPECT_NEAR (ui.outputLevelSlider().getValue(), -30.5, 1.0e-4);
    EXPECT_FALSE (ui.mtcOutputToggle().getToggleState());

    // Control to parameter: ID 4 writes row 3, and each toggle click writes 1.
    ui.ltcManualRateBox().setSelectedId (4);
    click (ui.mtcOutputToggle());
    click (ui.jamSyncToggle());
    // The writes can arrive through posted messages, so they are flushed before the checks.
    flushMessages();
    EXPECT_EQ (param (Ids::decodeFrameRate), 3.0f);
    EXPECT_EQ (param (Ids::mtcOutput), 1.0f);
    EXPECT_EQ (param (Ids::jamSync), 1.0f);

    // The output level: range, editable box (70 x 28 when built, 90 x 30 once
    // laid out at the design size), and typed text that is not a finite
    // number leaves the level alone.
    auto& slider = ui.outputLevelSlider();
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (slider.getTextBoxWidth(), 90);
    EXPECT_EQ (slider.getTextBoxHeight(), 30);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getMinimum(), -60.0);
    EXPECT_EQ (slider.getMaximum(), 0.0);
    EXPECT_NEAR (slider.getInterval(), 0.1, 1.0e-6);

    auto* box = textBoxOf (slider);
    ASSERT_NE (box, nullptr);

    // Typed text that does not parse as a finite number keeps -30.5. A trailing unit after the
    // number is ignored, and -99 is clamped to the range minimum of -60.
    const struct { const char* typed; float expected; } typedLevels[] = {
        { "abc", -30.5f }, { "", -30.5f }, { "nan", -30.5f }, { "inf", -30.5f }, { "\xe2\x88\x92" "6", -30.5f },
        { "-6 dB", -6.0f }, { "-99", -60.0f },
    };

    for (const auto& c : typedLevels)
    {
        // Each case starts from -30.5, so a kept level can be told apart from a written one.
        set (Ids::outputLevelDb, -30.5f);
        box->setText (u8 (c.typed), juce::sendNotificationSync);
        const float level = param (Ids::outputLevelDb);
        EXPECT_TRUE (std::isfinite (level)) << c.typed;
        EXPECT_NEAR (level, c.expected, 1.0e-4f) << c.typed;
    }
}

TEST_F (UiEditor, JumpTargetsClampedAndDropFrameLabelsRaised)
{
    struct Case { int row; const char* fields[4]; int64_t target; };
    // Targets are frame counts. At 25 fps, frame 30 clamps to 24, giving 3600 * 25 + 24 = 90024,
    // and hour 99 clamps to 23. Empty fields count as zero. At 30 fps, minutes and seconds of 99
    // clamp to 59 and the frame clamps to 29. At 29.97 DF, label 03 of minute 1 is one past the
    // first existing label, 02, so it gives 1801.
    const Case cases[] = {
        { 3, { "00", "01", "00", "00" }, 1800 },     // 29.97 DF: frames 0 and 1 of minute 1 do not exist
        { 3, { "00", "01", "00", "01" }, 1800 },
        { 3, { "00", "01", "00", "03" }, 1801 },
        { 3, { "00", "10", "00", "00" }, 17982 },    // every tenth minute keeps its frames
        { 2, { "01", "00", "00", "30" }, 90024 },    // 25: frame 30 counts as 24
        { 2, { "99", "00", "00", "00" }, 23 * 3600 * 25 },
        { 2, { "", "", "", "" }, 0 },
        { 5, { "00", "99", "99", "99" }, (59 * 60 + 59) * 30 + 29 },
    };

    auto& ui = open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " " + c.fields[0] + ":" + c.fields[1] + ":" + c.fields[2] + ":" + c.fields[3]);
        set (Ids::frameRate, (float) c.row);
        // The request flag and target are cleared so that each case proves the click wrote them.
        processor->jumpRequested = false;
        processor->jumpTargetFrame = -1;

        for (size_t i = 0; i < 4; ++i)
            type (ui.jumpField (i), c.fields[i]);

        click (ui.jumpButton());

        EXPECT_TRUE (processor->jumpRequested.load());
        EXPECT_EQ (processor->jumpTargetFrame.load(), c.target);

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (ui.jumpField (i).getText(), c.fields[i]) << "the jump leaves the fields as typed";
    }

    // The jump never writes the start parameters.
    EXPECT_EQ (param (Ids::startHour), 0.0f);
    EXPECT_EQ (param (Ids::startFrame), 0.0f);
}

TEST_F (UiEditor, ResetAndRunAndPauseButtons)
{
    auto& ui = open();

    // Reset raises its own request without asking for a jump.
    click (ui.resetButton());
    EXPECT_TRUE (processor->resetRequested.load());
    EXPECT_FALSE (processor->jumpRequested.load());

    // Enabled states follow at once, before the next refresh.
    EXPECT_TRUE (ui.runButton().isEnabled());
    EXPECT_FALSE (ui.pauseButton().isEnabled());
    click (ui.runButton());
    EXPECT_EQ (param (Ids::running), 1.0f);
    EXPECT_FALSE (ui.runButton().isEnabled());
    EXPECT_TRUE (ui.pauseButton().isEnabled());
    click (ui.pauseButton());
    EXPECT_EQ (param (Ids::running), 0.0f);
    EXPECT_TRUE (ui.runButton().isEnabled());
    EXPECT_FALSE (ui.pauseButton().isEnabled());
}

TEST_F (UiEditor, StartFieldCommitsClampWriteAndReformat)
{
    enum How { returnKey, focusLoss };
    struct Case { int row; size_t field; const char* typed; How how; float written; const char* shown; };
    // A frame field tops out at the nominal rate less one: 30 gives 29, 25 gives 24 and 23.976
    // gives 23. Hours stop at 23 and minutes at 59. Empty text reads as 0 and non-digits are
    // dropped. Unlike the jump, a start commit does not raise skipped drop-frame labels.
    const Case cases[] = {
        { 5, 3, "45", returnKey, 29, "29" },   // "30": frames up to 29
        { 2, 3, "45", focusLoss, 24, "24" },   // "25"
        { 0, 3, "24", returnKey, 23, "23" },   // "23.976"
        { 3, 3, "01", returnKey, 1, "01" },    // no drop-frame raise here
        { 2, 0, "7", returnKey, 7, "07" },
        { 2, 0, "30", focusLoss, 23, "23" },
        { 2, 1, "75", focusLoss, 59, "59" },
        { 2, 2, "", returnKey, 0, "00" },
        { 2, 2, "x5", returnKey, 5, "05" },    // only digits get in
    };

    const char* ids[] = { Ids::startHour, Ids::startMinute, Ids::startSecond, Ids::startFrame };
    auto& ui = open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " field " + juce::String ((int) c.field) + " \"" + c.typed + "\"");
        set (Ids::frameRate, (float) c.row);
        // Seeding 11 first makes every expected write a change of value.
        set (ids[c.field], 11);

        auto& field = ui.startField (c.field);
        type (field, c.typed);
        // Both commit paths must clamp, write and reformat alike.
        c.how == returnKey ? pressReturn (field) : loseFocus (field);

        EXPECT_EQ (param (ids[c.field]), c.written);
        EXPECT_EQ (field.getText(), c.shown);
    }
}

// The tree behind the parameters takes in their values only every 20 to
// 500 ms; a commit must not be lost when the tree still holds the committed
// value from before a change made elsewhere.
TEST_F (UiEditor, StartCommitRightAfterAChangeFromElsewhereIsKept)
{
    auto& ui = open();
    flushMessages();

    for (size_t i = 0; i < 3; ++i)
    {
        const char* ids[] = { Ids::startHour, Ids::startMinute, Ids::startSecond };
        set (ids[i], 5);
        type (ui.startField (i), "0");
        // The commit handler is called directly with no message flush, so the written value is
        // checked before the tree's next update.
        ui.startField (i).onReturnKey();
        EXPECT_EQ (param (ids[i]), 0.0f) << ids[i];
    }
}

// The framework commits a field that loses the focus through a posted
// message; the 10 Hz synchronisation may run before it and must leave the
// user's edit for that commit (a typed hour was lost as "00").
TEST_F (UiEditor, StartFieldEditSurvivesASyncBeforeItsCommit)
{
    auto& ui = open();
    set (Ids::startHour, 0);
    // A tick is one run of the periodic synchronisation, which sets each start field from its
    // parameter.
    ui.tick();
    auto& hours = ui.startField (0);
    ASSERT_EQ (hours.getText(), "00");

    type (hours, "7");
    hours.focusLost (juce::Component::focusChangedByMouseClick); // the commit is posted
    ui.tick();                                                   // the synchronisation runs first
    flushMessages();

    // The posted commit still writes the typed hour, even though a tick ran between the edit and
    // the commit.
    EXPECT_EQ (param (Ids::startHour), 7.0f);
    EXPECT_EQ (hours.getText(), "07");

    // Once committed, the field follows its parameter again.
    set (Ids::startHour, 12);
    // After the commit the field is no longer held, so the next tick shows the parameter's new
    // value.
    ui.tick();
    EXPECT_EQ (hours.getText(), "12");
}

TEST_F (UiEditor, JumpFieldCommitsTidyTheTextOnly)
{
    struct Case { int row; size_t field; const char* typed; const char* shown; };
    // Jump fields clamp like start fields: hour 24 becomes 23, seconds 60 become 59, and frame 28
    // becomes 23 at 23.976 but stays 28 at 30.
    const Case cases[] = {
        { 2, 0, "", "00" }, { 2, 0, "7", "07" }, { 2, 0, "24", "23" }, { 2, 1, "75", "59" },
        { 2, 2, "60", "59" }, { 0, 3, "28", "23" }, { 5, 3, "28", "28" }, { 2, 3, "", "00" },
    };

    auto& ui = open();
    processor->jumpRequested = false;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " field " + juce::String ((int) c.field) + " \"" + c.typed + "\"");
        set (Ids::frameRate, (float) c.row);

        // Each case is committed first by Return and then by focus loss.
        for (bool byReturn : { true, false })
        {
            auto& field = ui.jumpField (c.field);
            type (field, c.typed);
            byReturn ? pressReturn (field) : loseFocus (field);
            EXPECT_EQ (field.getText(), c.shown);
        }
    }

    // Tidying the text neither requests a jump nor writes any start parameter.
    EXPECT_FALSE (processor->jumpRequested.load());

    for (const char* id : { Ids::startHour, Ids::startMinute, Ids::startSecond, Ids::startFrame })
        EXPECT_EQ (param (id), 0.0f) << id;
}

TEST_F (UiEditor, FrameRateChangeClampsStartFrameAndJumpFrame)
{
    // The rate changes either through the box or through a direct parameter write; both paths must
    // clamp the frames.
    struct Case { bool byBox; const char* jumpFrame; const char* jumpShown; };
    const Case cases[] = {
        { true, "28", "23" }, { true, "05", "05" }, { true, "", "00" },
        { false, "28", "23" }, { false, "05", "05" }, { false, "", "00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.byBox ? "box " : "host ") + c.jumpFrame);
        // Start at 30 fps with start frame 29, the highest frame that rate allows.
        set (Ids::frameRate, 5);
        set (Ids::startFrame, 29);
        auto& ui = open();
        ASSERT_EQ (ui.startField (3).getText(), "29");
        type (ui.jumpField (3), c.jumpFrame);

        if (c.byBox)
        {
            // Box ID 2 is row 1, 24 fps, whose highest frame is 23.
            ui.frameRateBox().setSelectedId (2);
            flushMessages();
        }
        else
        {
            set (Ids::frameRate, 1);
        }

        // Start frame 29 drops to 23, and the jump text 28 drops to 23. A lower jump frame is left
        // as typed, and empty text becomes 00.
        EXPECT_EQ (param (Ids::frameRate), 1.0f);
        EXPECT_EQ (param (Ids::startFrame), 23.0f);
        EXPECT_EQ (ui.startField (3).getText(), "23");
        EXPECT_EQ (ui.jumpField (3).getText(), c.jumpShown);
    }

    // Back to "30": nothing grows back.
    set (Ids::frameRate, 5);
    EXPECT_EQ (param (Ids::startFrame), 23.0f);
    EXPECT_EQ (editorAccess->startField (3).getText(), "23");
}

TEST_F (UiEditor, ModeRulesEnableControlsAndShowTheRateInUse)
{
    // others covers reset, jump, the rate box and the four jump fields; boxShows is the row index
    // the rate box must display.
    struct Case { const char* what; int runMode; bool running; bool run, pause, others; int boxShows; };
    const Case cases[] = {
        { "Free Run, stopped", 0, false, true, false, true, 4 },
        { "Free Run, running", 0, true, false, true, true, 4 },
        { "Follow DAW, stopped", 1, false, false, false, false, 1 },
        { "Follow DAW, running", 1, true, false, false, false, 1 },
    };

    set (Ids::frameRate, 4);
    auto& ui = open();
    // While following the host, the box shows this row instead of the parameter's row.
    processor->currentRateIndex = 1;   // the generator follows the host at "24"

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (Ids::runMode, (float) c.runMode);
        set (Ids::running, c.running ? 1.0f : 0.0f);
        ui.tick();

        EXPECT_EQ (ui.runButton().isEnabled(), c.run);
        EXPECT_EQ (ui.pauseButton().isEnabled(), c.pause);

        for (juce::Component* other : { (juce::Component*) &ui.resetButton(), (juce::Component*) &ui.jumpButton(),
                                         (juce::Component*) &ui.frameRateBox(), (juce::Component*) &ui.jumpField (0),
                                         (juce::Component*) &ui.jumpField (1), (juce::Component*) &ui.jumpField (2),
                                         (juce::Component*) &ui.jumpField (3) })
            EXPECT_EQ (other->isEnabled(), c.others);

        // Start fields stay editable in every mode.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE (ui.startField (i).isEnabled());

        EXPECT_EQ (ui.frameRateBox().getSelectedItemIndex(), c.boxShows);
        EXPECT_EQ (param (Ids::frameRate), 4.0f) << "the shown row never writes the parameter";
    }

    // Choosing the mode in the box applies its rules at once.
    set (Ids::running, 0);
    // Run-mode box IDs are the mode plus one: ID 1 is Free Run (0) and ID 2 is Follow DAW (1).
    ui.runModeBox().setSelectedId (1);
    flushMessages();
    EXPECT_EQ (param (Ids::runMode), 0.0f);
    EXPECT_TRUE (ui.runButton().isEnabled());
    // Back in Free Run, the box shows the parameter's row 4 again.
    EXPECT_EQ (ui.frameRateBox().getSelectedItemIndex(), 4);
    ui.runModeBox().setSelectedId (2);
    flushMessages();
    EXPECT_EQ (param (Ids::runMode), 1.0f);
    EXPECT_FALSE (ui.runButton().isEnabled());
}

namespace
{
    float luminance (juce::Colour c) { return c.getPerceivedBrightness(); }

    // How strongly a control's text stands out from its background, as drawn
    // in the editor: the brightest pixel inside it less the commonest one.
    float textContrast (const juce::Image& editorImage, juce::Rectangle<int> bounds)
    {
        // Every colour is counted so that the commonest one, taken as the background, can be
        // found.
        std::map<juce::uint32, int> counts;
        float brightest = 0.0f;

        // A 3-pixel margin on each side keeps the control's outline out of the count.
        for (int y = bounds.getY() + 3; y < bounds.getBottom() - 3; ++y)
            for (int x = bounds.getX() + 3; x < bounds.getRight() - 3; ++x)
            {
                const auto c = editorImage.getPixelAt (x, y);
                ++counts[c.getARGB()];
                brightest = std::max (brightest, luminance (c));
            }

        const auto commonest = std::max_element (counts.begin(), counts.end(),
                                                 [] (auto& a, auto& b) { return a.second < b.second; })->first;
        // Perceived brightness runs from 0 to 1, so a result near 0 means the text barely stands
        // out.
        return brightest - luminance (juce::Colour (commonest));
    }
}

// Following the host, the jump fields take no input; they are drawn dimmed
// as the frame-rate box beside them is, and keep their outline.
TEST_F (UiEditor, DisabledJumpFieldsDrawnAsTheOtherDisabledControls)
{
    set (Ids::darkTheme, 1.0f);
    auto& ui = open();

    const auto draw = [&] (float runMode)
    {
        set (Ids::runMode, runMode);
        ui.tick();
        return editor->createComponentSnapshot (editor->getLocalBounds());
    };

    // Free Run enables the jump fields and Follow DAW disables them; both snapshots use the dark
    // theme, so only the enabled state differs.
    const auto enabled = draw (0.0f);
    const auto disabled = draw (1.0f);
    ASSERT_FALSE (ui.jumpField (0).isEnabled());

    // The rate box's disabled-to-enabled contrast ratio is the reference that each jump field must
    // match within 0.15.
    const auto boxRatio = textContrast (disabled, ui.frameRateBox().getBounds()) / textContrast (enabled, ui.frameRateBox().getBounds());
    EXPECT_NEAR (boxRatio, 0.5f, 0.15f) << "the framework's disabled box";

    for (size_t i = 0; i < 4; ++i)
    {
        const auto bounds = ui.jumpField (i).getBounds();
        const auto ratio = textContrast (disabled, bounds) / textContrast (enabled, bounds);
        EXPECT_NEAR (ratio, boxRatio, 0.15f) << "jump field " << i;

        // The outline: the left edge stands out from the field's inside.
        const auto edge = luminance (disabled.getPixelAt (bounds.getX(), bounds.getCentreY()));
        const auto inside = luminance (disabled.getPixelAt (bounds.getX() + 2, bounds.getY() + 2));
        EXPECT_GT (edge - inside, 0.04f) << "jump field " << i;
    }
}

TEST_F (UiEditor, WrapperRules)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        // The stored values are written before open; runMode and source are the values the
        // parameters must hold after open.
        float storedRunMode, storedSource;
        float runMode, source;
        bool runModeEnabled, oscSelectable;
    };
    // Under VST3 a stored OSC source falls back to LTC (0) and OSC cannot be chosen, while MTC is
    // kept. Standalone turns a stored Follow DAW into Free Run and disables the run-mode box, but
    // leaves OSC selectable.
    const Case cases[] = {
        { "VST3, OSC stored", juce::AudioProcessor::wrapperType_VST3, 1, 2, 1, 0, true, false },
        { "VST3, MTC stored", juce::AudioProcessor::wrapperType_VST3, 0, 1, 0, 1, true, false },
        { "standalone, Follow DAW and OSC stored", juce::AudioProcessor::wrapperType_Standalone, 1, 2, 0, 2, false, true },
        { "standalone, Free Run and LTC stored", juce::AudioProcessor::wrapperType_Standalone, 0, 0, 0, 0, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useWrapper (c.wrapper);
        set (Ids::runMode, c.storedRunMode);
        set (Ids::jamSyncSource, c.storedSource);
        // Jam sync is turned on, so the source box itself is enabled and only the item state
        // decides whether OSC can be picked.
        set (Ids::jamSync, 1);
        auto& ui = open();

        EXPECT_EQ (ui.isStandalone(), c.wrapper == juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_EQ (param (Ids::runMode), c.runMode);
        EXPECT_EQ (param (Ids::jamSyncSource), c.source);
        EXPECT_EQ (ui.jamSyncSourceBox().getNumItems(), 3) << "OSC is shown either way";
        EXPECT_EQ (ui.jamSyncSourceBox().isItemEnabled (3), c.oscSelectable);
        EXPECT_TRUE (ui.jamSyncSourceBox().isItemEnabled (1));
        EXPECT_TRUE (ui.jamSyncSourceBox().isItemEnabled (2));

        // Disabled for good: refreshes and a new language do not enable them.
        ui.tick();
        ui.editor.updateLanguage();
        ui.editor.updateModeControls();
        EXPECT_EQ (ui.runModeBox().isEnabled(), c.runModeEnabled);
        EXPECT_EQ (ui.runModeLabel().isEnabled(), c.runModeEnabled);
        EXPECT_EQ (ui.runModeBox().getSelectedItemIndex(), (int) c.runMode);
    }
}

TEST_F (UiEditor, TogglesEnableTheirBoxesFromAnySource)
{
    struct Case
    {
        const char* id;
        // Member functions used as callables, so one loop drives every toggle and its box.
        std::function<juce::ToggleButton& (EditorTestAccess&)> toggle;
        std::function<juce::ComboBox& (EditorTestAccess&)> box;
        bool boxEnabledWhenOn;
    };
    // Auto-detect on disables the manual rate box, and jam sync on enables its source box.
    const Case cases[] = {
        { Ids::decodeAutoDetect, &EditorTestAccess::ltcAutoRateToggle, &EditorTestAccess::ltcManualRateBox, false },
        { Ids::mtcAutoDetect, &EditorTestAccess::mtcAutoRateToggle, &EditorTestAccess::mtcManualRateBox, false },
        { Ids::jamSync, &EditorTestAccess::jamSyncToggle, &EditorTestAccess::jamSyncSourceBox, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);

        for (float start : { 0.0f, 1.0f })
        {
            set (c.id, start);
            auto& ui = open();
            const bool on = start > 0.5f;
            // Opening, a click and a write from elsewhere must each leave the box enabled to match
            // the toggle.
            EXPECT_EQ (c.box (ui).isEnabled(), on == c.boxEnabledWhenOn) << "when opened";

            click (c.toggle (ui));
            EXPECT_EQ (param (c.id), on ? 0.0f : 1.0f);
            EXPECT_EQ (c.box (ui).isEnabled(), on != c.boxEnabledWhenOn) << "after a click";

            // Writing the starting value back through the parameter alone must restore the first
            // enabled state.
            set (c.id, start);
            EXPECT_EQ (c.box (ui).isEnabled(), on == c.boxEnabledWhenOn) << "after a change from elsewhere";
        }
    }
}

TEST_F (UiEditor, ThemeButtonFlipsTheThemeAndFollowsItFromElsewhere)
{
    auto& ui = open();
    // Reads the current scheme's window background, which changes with the theme.
    const auto window = [&ui] { return ui.lookAndFeel().getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground).getARGB(); };

    // The dark theme is the default.
    ASSERT_EQ (param (Ids::darkTheme), 1.0f);
    EXPECT_EQ (window(), 0xff1a1a1au);

    click (ui.themeButton());
    EXPECT_EQ (param (Ids::darkTheme), 0.0f);
    EXPECT_EQ (ui.themeButton().getButtonText(), glyph (0x2600));
    EXPECT_EQ (window(), 0xffd8d8d8u);
    EXPECT_EQ (ui.startField (0).findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xffffffffu);

    // A write from elsewhere swaps the glyph and the colours back without any click.
    set (Ids::darkTheme, 1);
    EXPECT_EQ (ui.themeButton().getButtonText(), glyph (0x263E));
    EXPECT_EQ (window(), 0xff1a1a1au);
    EXPECT_EQ (ui.startField (0).findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff2a2a2au);
}

TEST_F (UiEditor, OpensAndClosesRepeatedlyWhileTheTimerRuns)
{
    for (int i = 0; i < 3; ++i)
    {
        auto& ui = open();
        // Lets the editor's timer run for a while, so each open and close happens with the timer
        // active.
        TestSupport::pumpFor (250);
        // The status text set while the timer runs must be the same after every reopen.
        EXPECT_EQ (ui.ltcStatusLabel().getText(), u8 ("未锁定"));
        // Each round closes the editor before the next round opens a new one.
        closeEditor();
    }
}
