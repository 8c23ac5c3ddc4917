/*
 * Each timer tick takes one snapshot of the processor's read-outs and fills the main timecode, the
 * LTC and MTC decoded times and their status words, and copies a detected rate into its
 * manual-rate parameter. The same tick also calls updateModeControls and syncStartTimeEditors.
 * updateLanguage re-captions every control through pick and then lays the editor out again,
 * because resized reads isChinese. applyTheme first sets the look-and-feel scheme that paint fills
 * the background from, then colours the controls one by one. applyTimecodeColour maps the two
 * colour parameters through the palette.
 */
#include "ui/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/EditorParameters.h"
#include "ui/Palette.h"

// The 10 Hz refresh of the read-outs, the captions in both languages, the
// theme, the read-out colours and the background.

namespace
{
    namespace Params = Ltc::EditorParameters;
    namespace Ids = Ltc::ParamIds;

    // Shown in place of a time whenever a decoder has nothing to show; the LTC and MTC read-outs
    // share it.
    const juce::String noSignal ("--:--:--:--");

    // The Chinese literals are UTF-8 bytes; wrapping them in CharPointer_UTF8 makes juce::String
    // decode them as UTF-8 rather than as plain 8-bit text.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // Only the Chinese text goes through utf8; the English literals are plain ASCII and use the
    // ordinary constructor.
    juce::String pick (bool chinese, const char* zh, const char* en) { return chinese ? utf8 (zh) : juce::String (en); }

    struct LockStatus
    {
        juce::String word;
        juce::Colour colour;
    };

    // One decoder's status word: the same rule for LTC and MTC.
    LockStatus lockStatus (bool locked, bool autoDetect, bool stable, bool chinese)
    {
        // Lock is tested first, so an unlocked decoder reads "Unlocked" whatever the other flags
        // say.
        if (! locked)
            return { pick (chinese, "未锁定", "Unlocked"), juce::Colours::red };

        // Stability matters only under auto-detect: locked=true, autoDetect=false, stable=false
        // gives "Locked", because a manual rate has nothing to detect.
        if (autoDetect && ! stable)
            return { pick (chinese, "识别中", "Detecting"), juce::Colours::orange };

        return { pick (chinese, "已锁定", "Locked"), juce::Colours::limegreen };
    }

    void showStatus (juce::Label& label, const LockStatus& status)
    {
        label.setText (status.word, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, status.colour);
    }

    // Unpacks the processor's packed value first, then formats it as text.
    juce::String timeText (Ltc::PackedTimecode packed) { return Ltc::timecodeToString (Ltc::unpackTimecode (packed)); }

    // Copies a detected frame-rate row into a manual-rate parameter when they
    // differ; the attached (disabled) manual-rate box follows.
    void copyDetectedRate (TessmarLTCGeneratorAudioProcessor& p, const char* id, int detectedRow)
    {
        // The detected row is clamped before the comparison, so an out-of-range detection never
        // reaches the parameter.
        const int row = Ltc::clampRateIndex (detectedRow);

        // Writing only on a difference keeps the parameter from being set again on every tick
        // while the rate holds.
        if (row != Params::intValue (p, id))
            Params::setValue (p, id, (float) row);
    }

    // The setter runs only when the text actually changes, so updateLanguage can be called
    // repeatedly without resetting captions that are already right.
    void setCaption (juce::Button& button, const juce::String& text)
    {
        if (button.getButtonText() != text)
            button.setButtonText (text);
    }

    void setCaption (juce::GroupComponent& group, const juce::String& text)
    {
        if (group.getText() != text)
            group.setText (text);
    }

    // Labels are set quietly, so a caption change fires no label listener.
    void setCaption (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }
}

void TessmarLTCGeneratorAudioProcessorEditor::timerCallback()
{
    timecodeLabel.setText (processorRef.getCurrentTimecodeString(), juce::dontSendNotification);

    // One snapshot per tick: each read-out and its status use the same values.
    const auto r = processorRef.readReadouts();
    const bool keepDecoded = Params::isOn (processorRef, Ids::keepDecodedTime);

    // Example: LTC was locked and then lost. With keepDecodedTime on, the last decoded time stays;
    // with it off, noSignal shows. A decoder that has never locked shows noSignal either way.
    ltcDecodedLabel.setText (r.ltcLocked || (keepDecoded && r.ltcEverLocked) ? timeText (r.ltcPacked) : noSignal,
                             juce::dontSendNotification);

    const bool chinese = Params::languageIsChinese (processorRef);
    const bool ltcAuto = Params::isOn (processorRef, Ids::decodeAutoDetect);
    // The status comes from the same snapshot as the time above it, so the two never disagree
    // within a tick.
    showStatus (ltcStatusLabel, lockStatus (r.ltcLocked, ltcAuto, r.ltcSpeedStable, chinese));

    // MTC shows only valid input, whatever keepDecodedTime says.
    const bool mtcAuto = Params::isOn (processorRef, Ids::mtcAutoDetect);
    mtcDecodedLabel.setText (r.mtcValid ? timeText (r.mtcPacked) : noSignal, juce::dontSendNotification);
    // For MTC, a valid input plays the part that a lock plays for LTC.
    showStatus (mtcStatusLabel, lockStatus (r.mtcValid, mtcAuto, r.mtcRateStable, chinese));

    // Runs on every tick, so the mode-dependent controls follow parameter changes that did not
    // come from this editor.
    updateModeControls();

    // Under auto-detect the manual box is disabled but still shows the detected rate, which is
    // copied into its parameter below.
    ltcManualRateBox.setEnabled (! ltcAuto);
    mtcManualRateBox.setEnabled (! mtcAuto);

    // The detected rate is copied as soon as there is a lock, while the
    // status may still read "Detecting".
    if (ltcAuto && r.ltcLocked)
        copyDetectedRate (processorRef, Ids::decodeFrameRate, r.ltcDetectedRateIndex);

    if (mtcAuto && r.mtcValid)
        copyDetectedRate (processorRef, Ids::mtcFrameRate, r.mtcRateIndex);

    // Comes last, after the read-outs, and leaves any field with an uncommitted user edit alone,
    // as described at startFieldShownText.
    syncStartTimeEditors();
}

void TessmarLTCGeneratorAudioProcessorEditor::updateLanguage()
{
    const bool chinese = Params::languageIsChinese (processorRef);
    // Stored for resized, which shifts the manual-rate rows when the language is Chinese.
    isChinese = chinese;

    const auto text = [chinese] (const char* zh, const char* en) { return pick (chinese, zh, en); };

    setCaption (ltcDecodeGroup, text ("LTC解码", "LTC Decode"));
    setCaption (mtcDecodeGroup, text ("MTC解码", "MTC Decode"));
    setCaption (runGroup, text ("运行", "Run"));
    setCaption (timeOffsetGroup, text ("时间偏移", "Time Offset"));
    setCaption (outputGroup, text ("输出", "Output"));
    setCaption (runButton, text ("运行", "Run"));
    setCaption (pauseButton, text ("暂停", "Pause"));
    setCaption (resetButton, text ("重置", "Reset"));
    setCaption (jumpButton, text ("跳转", "Load"));
    setCaption (frameRateLabel, text ("帧率", "Frame Rate"));
    setCaption (runModeLabel, text ("运行模式", "Run Mode"));
    setCaption (outputLevelLabel, text ("输出电平", "Output Level"));
    setCaption (jamSyncToggle, text ("外部同步", "Jam Sync"));
    resetButton.setTooltip (text ("重置已运行时间", "Reset elapsed time"));
    jumpButton.setTooltip (text ("跳转到指定时间", "Jump to a timecode"));
    settingsButton.setTooltip (text ("设置", "Settings"));
    timeDisplayButton.setTooltip (text ("打开时间显示窗口", "Open Time Display"));

    // One set of units serves both rows, in the same hours-to-frames order as the field arrays.
    const juce::String units[4] = { text ("时", "H"), text ("分", "M"), text ("秒", "S"), text ("帧", "F") };

    for (size_t i = 0; i < 4; ++i)
    {
        setCaption (startUnitLabels[i], units[i]);
        setCaption (jumpUnitLabels[i], units[i]);
    }

    setCaption (ltcAutoRateToggle, text ("自动帧率识别", "Auto Frame Rate"));
    setCaption (ltcManualRateLabel, text ("手动帧率", "Manual Rate"));
    setCaption (mtcAutoRateToggle, text ("自动帧率识别", "Auto Frame Rate"));
    setCaption (mtcManualRateLabel, text ("手动帧率", "Manual Rate"));
    setCaption (mtcOutputToggle, text ("MTC 输出", "MTC Output"));

    // Refilled quietly: neither the attachment nor the change callback reacts.
    runModeBox.clear (juce::dontSendNotification);
    // Item ids start at 1, while the selection below is by index, so runMode 0 selects id 1 and
    // runMode 1 selects id 2.
    runModeBox.addItem (text ("自由运行", "Free Run"), 1);
    runModeBox.addItem (text ("跟随宿主", "Follow DAW"), 2);
    runModeBox.setSelectedItemIndex (Params::intValue (processorRef, Ids::runMode), juce::dontSendNotification);

    // The manual-rate rows are placed by language.
    resized();
}

void TessmarLTCGeneratorAudioProcessorEditor::applyTheme (bool dark)
{
    // The scheme sets the defaults; the colours below override it for the controls whose text and
    // ticks must follow the theme.
    lookAndFeel.setColourScheme (editorColourScheme (dark));

    const auto text = dark ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
    const auto outline = dark ? juce::Colour (0xff555555) : juce::Colour (0xff909090);
    const auto fieldBackground = dark ? juce::Colour (0xff2a2a2a) : juce::Colour (0xffffffff);

    for (auto* box : { &frameRateBox, &runModeBox, &ltcManualRateBox, &mtcManualRateBox, &jamSyncSourceBox })
        box->setColour (juce::ComboBox::textColourId, text);

    for (auto* toggle : { &ltcAutoRateToggle, &mtcAutoRateToggle, &mtcOutputToggle, &jamSyncToggle })
    {
        toggle->setColour (juce::ToggleButton::textColourId, text);
        toggle->setColour (juce::ToggleButton::tickColourId, text);
    }

    // The track is kept apart from the text colour, so the filled part of the slider stays
    // distinct from its thumb.
    outputLevelSlider.setColour (juce::Slider::trackColourId, dark ? juce::Colour (0xff888888) : juce::Colour (0xff555555));
    outputLevelSlider.setColour (juce::Slider::thumbColourId, text);
    outputLevelSlider.setColour (juce::Slider::textBoxTextColourId, text);
    outputLevelSlider.setColour (juce::Slider::textBoxOutlineColourId, outline);

    const auto colourField = [&] (juce::TextEditor& field)
    {
        field.setColour (juce::TextEditor::textColourId, text);
        field.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
        field.setColour (juce::TextEditor::outlineColourId, outline);
        // A TextEditor's text colour applies only to text inserted afterwards, so the text already
        // in the field is recoloured here.
        field.applyColourToAllText (text);
    };

    for (auto& field : startTimeEditors)
        colourField (field);

    for (auto& field : jumpTimeEditors)
        colourField (field);

    // Repaints so that paint fills the background from the new scheme.
    repaint();
}

void TessmarLTCGeneratorAudioProcessorEditor::applyTimecodeColour()
{
    // Each colour parameter is a palette index; both decoded read-outs share the one decode
    // colour.
    timecodeLabel.setColour (juce::Label::textColourId, Ltc::Palette::colour (Params::intValue (processorRef, Ids::timecodeColour)));

    const auto decoded = Ltc::Palette::colour (Params::intValue (processorRef, Ids::decodeTimeColour));
    ltcDecodedLabel.setColour (juce::Label::textColourId, decoded);
    mtcDecodedLabel.setColour (juce::Label::textColourId, decoded);
}

void TessmarLTCGeneratorAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The background comes from the current scheme, so it changes only once applyTheme has set a
    // new scheme and repainted.
    g.fillAll (lookAndFeel.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground));
}
