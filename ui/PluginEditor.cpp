#include "ui/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/EditorParameters.h"
#include "ui/SliderTextGuard.h"
#include "ui/UiFonts.h"
#include "update/UpdateChecker.h"

// Construction, destruction, the controls' actions and the mode rules.

namespace
{
    namespace Params = Ltc::EditorParameters;
    namespace Ids = Ltc::ParamIds;

    // Upper limits of the hour, minute and second fields; the frame field's
    // limit comes from the chosen frame rate instead.
    constexpr int fieldMaxs[4] = { 23, 59, 59, 59 };
    constexpr const char* startParamIds[4] = { Ids::startHour, Ids::startMinute, Ids::startSecond, Ids::startFrame };

    constexpr float timeFieldFontHeight = 20.0f;

    juce::String twoDigits (int value) { return juce::String::formatted ("%02d", value); }

    // A time field's text as a number; empty text reads as 0.
    int fieldValue (const juce::TextEditor& field) { return field.getText().getIntValue(); }

    // Two digits, centred, in the fields' own font.
    void setUpTimeField (juce::TextEditor& field)
    {
        field.setInputRestrictions (2, "0123456789");
        field.setJustification (juce::Justification::centred);
        field.setFont (Ltc::UiFonts::font (timeFieldFontHeight));
    }

    void setUpSeparator (juce::Label& separator)
    {
        separator.setText (":", juce::dontSendNotification);
        separator.setJustificationType (juce::Justification::centred);
    }

    void addRateItems (juce::ComboBox& box)
    {
        const auto names = Ltc::getFrameRateNames();

        for (int i = 0; i < names.size(); ++i)
            box.addItem (names[i], i + 1);
    }

    juce::String themeGlyph (bool dark) { return juce::String::charToString (dark ? (juce::juce_wchar) 0x263E : (juce::juce_wchar) 0x2600); }
}

TessmarLTCGeneratorAudioProcessorEditor::TessmarLTCGeneratorAudioProcessorEditor (TessmarLTCGeneratorAudioProcessor& p)
    : TessmarLTCGeneratorAudioProcessorEditor (p, [] (bool chinese) { Ltc::checkForUpdatesIfDue (chinese); })
{
}

TessmarLTCGeneratorAudioProcessorEditor::TessmarLTCGeneratorAudioProcessorEditor (TessmarLTCGeneratorAudioProcessor& p,
                                                                                  const std::function<void (bool chinese)>& checkForUpdates)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    // Window size, look-and-feel, resizing with a fixed aspect ratio.
    setSize (designWidth, designHeight);
    setLookAndFeel (&lookAndFeel);
    setResizable (true, true);
    setResizeLimits (designWidth, designHeight, 2 * designWidth, 2 * designHeight);

    if (auto* aspectConstrainer = getConstrainer())
        aspectConstrainer->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    // A click on the background (or on a label or a group frame) takes the
    // keyboard focus from the field or button that had it, so a typed field
    // commits; otherwise the framework leaves it there, or gives it to the
    // first control (the settings button), and Return would open a window.
    setWantsKeyboardFocus (true);

    // Title and generated time.
    addAndMakeVisible (titleLabel);
    titleLabel.setName ("name");
    titleLabel.setText ("Tessmar Timecode Tool", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);

    addAndMakeVisible (timecodeLabel);
    timecodeLabel.setName ("timecode");
    timecodeLabel.setText (processorRef.getCurrentTimecodeString(), juce::dontSendNotification);
    timecodeLabel.setJustificationType (juce::Justification::centred);
    timecodeLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    timecodeLabel.addMouseListener (this, false);

    // The LTC and MTC decoding sections follow one pattern: group, read-out
    // on black, status word, auto-rate toggle, manual-rate caption and box,
    // then their two attachments.
    const auto setUpDecodeSection = [this] (juce::GroupComponent& group, juce::Label& readout, const char* readoutName,
                                            juce::Label& status, juce::ToggleButton& autoToggle, const char* autoId,
                                            juce::Label& manualLabel, juce::ComboBox& manualBox, const char* rateId,
                                            std::unique_ptr<ButtonAttachment>& autoAttachment,
                                            std::unique_ptr<ComboBoxAttachment>& rateAttachment)
    {
        addAndMakeVisible (group);
        addAndMakeVisible (readout);
        readout.setName (readoutName);
        readout.setText ("--:--:--:--", juce::dontSendNotification);
        readout.setJustificationType (juce::Justification::centred);
        readout.setColour (juce::Label::backgroundColourId, juce::Colours::black);
        addAndMakeVisible (status);
        status.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (autoToggle);
        autoToggle.onStateChange = [this, &manualBox, autoId] { manualBox.setEnabled (! Params::isOn (processorRef, autoId)); };
        addAndMakeVisible (manualLabel);
        manualLabel.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (manualBox);
        addRateItems (manualBox);
        autoAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, autoId, autoToggle);
        rateAttachment = std::make_unique<ComboBoxAttachment> (processorRef.parameters, rateId, manualBox);
    };

    setUpDecodeSection (ltcDecodeGroup, ltcDecodedLabel, "decoded", ltcStatusLabel, ltcAutoRateToggle, Ids::decodeAutoDetect,
                        ltcManualRateLabel, ltcManualRateBox, Ids::decodeFrameRate, decodeAutoDetectAttachment, decodeFrameRateAttachment);
    setUpDecodeSection (mtcDecodeGroup, mtcDecodedLabel, "mtc", mtcStatusLabel, mtcAutoRateToggle, Ids::mtcAutoDetect,
                        mtcManualRateLabel, mtcManualRateBox, Ids::mtcFrameRate, mtcAutoDetectAttachment, mtcFrameRateAttachment);

    addAndMakeVisible (mtcOutputToggle);
    mtcOutputToggle.setName ("mtcOutput");
    mtcOutputAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, Ids::mtcOutput, mtcOutputToggle);

    addAndMakeVisible (runGroup);
    addAndMakeVisible (timeOffsetGroup);
    addAndMakeVisible (outputGroup);

    // Generator frame rate and run mode.
    addAndMakeVisible (frameRateLabel);
    addAndMakeVisible (frameRateBox);
    addRateItems (frameRateBox);
    frameRateAttachment = std::make_unique<ComboBoxAttachment> (processorRef.parameters, Ids::frameRate, frameRateBox);

    // The run-mode items come from updateLanguage.
    addAndMakeVisible (runModeLabel);
    addAndMakeVisible (runModeBox);
    runModeAttachment = std::make_unique<ComboBoxAttachment> (processorRef.parameters, Ids::runMode, runModeBox);

    // The standalone application has no host transport to follow.
    isStandalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;

    if (isStandalone)
    {
        Params::setValue (processorRef, Ids::runMode, (float) Ltc::RunMode::freeRun);
        runModeLabel.setEnabled (false);
        runModeBox.setEnabled (false);
    }

    // Jam sync. Only the standalone application runs the OSC bridge.
    addAndMakeVisible (jamSyncToggle);
    jamSyncToggle.onStateChange = [this] { jamSyncSourceBox.setEnabled (jamSyncToggle.getToggleState()); };

    addAndMakeVisible (jamSyncSourceBox);
    jamSyncSourceBox.addItem ("LTC", 1);
    jamSyncSourceBox.addItem ("MTC", 2);
    jamSyncSourceBox.addItem ("OSC", 3);

    if (! isStandalone)
    {
        jamSyncSourceBox.setItemEnabled (3, false);

        if (Params::intValue (processorRef, Ids::jamSyncSource) == Ltc::JamSource::osc)
        {
            Params::setValue (processorRef, Ids::jamSyncSource, (float) Ltc::JamSource::ltc);

            // A host builds the editor before it shows it, and off the plug-in's
            // message thread the VST3 wrapper keeps a change for its next audio
            // block instead of telling the host. So the host is told again from
            // the message thread, as of every other edit.
            juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<TessmarLTCGeneratorAudioProcessorEditor> (this)]
            {
                if (editor != nullptr && Params::intValue (editor->processorRef, Ids::jamSyncSource) == Ltc::JamSource::ltc)
                    Params::setValue (editor->processorRef, Ids::jamSyncSource, (float) Ltc::JamSource::ltc);
            });
        }
    }

    jamSyncAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, Ids::jamSync, jamSyncToggle);
    jamSyncSourceAttachment = std::make_unique<ComboBoxAttachment> (processorRef.parameters, Ids::jamSyncSource, jamSyncSourceBox);

    // Transport buttons.
    addAndMakeVisible (runButton);
    runButton.onClick = [this]
    {
        Params::setValue (processorRef, Ids::running, 1.0f);
        updateModeControls();
    };

    addAndMakeVisible (pauseButton);
    pauseButton.onClick = [this]
    {
        Params::setValue (processorRef, Ids::running, 0.0f);
        updateModeControls();
    };

    addAndMakeVisible (resetButton);
    resetButton.onClick = [this] { processorRef.requestReset(); };

    addAndMakeVisible (jumpButton);
    jumpButton.onClick = [this]
    {
        const int row = Params::generatorRow (processorRef);
        const int hours = juce::jlimit (0, 23, fieldValue (jumpTimeEditors[0]));
        const int minutes = juce::jlimit (0, 59, fieldValue (jumpTimeEditors[1]));
        const int seconds = juce::jlimit (0, 59, fieldValue (jumpTimeEditors[2]));
        const int frames = juce::jlimit (0, Params::frameLimit (row), fieldValue (jumpTimeEditors[3]));

        processorRef.requestJump (Ltc::timecodeToFrames (hours, minutes, seconds, frames, Ltc::frameRateRow (row)));
    };

    // Icon buttons. A click does not give them the keyboard focus, so Return
    // acts on one only when Tab has moved the focus to it.
    for (auto* icon : { &timeDisplayButton, &settingsButton, &themeButton })
        icon->setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (timeDisplayButton);
    timeDisplayButton.setName ("icon");
    timeDisplayButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x29C9));
    timeDisplayButton.onClick = [this] { openTimeDisplayWindow(); };

    addAndMakeVisible (settingsButton);
    settingsButton.setName ("icon");
    settingsButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x2699));
    settingsButton.onClick = [this] { showSettingsDialog(); };

    // The theme follows darkTheme from any source through the attachment.
    addAndMakeVisible (themeButton);
    themeButton.setName ("icon");
    themeButton.setClickingTogglesState (true);
    themeButton.onStateChange = [this]
    {
        const bool dark = themeButton.getToggleState();
        const auto glyph = themeGlyph (dark);

        if (themeButton.getButtonText() != glyph)
            themeButton.setButtonText (glyph);

        applyTheme (dark);
    };
    themeButton.setButtonText (themeGlyph (Params::isOn (processorRef, Ids::darkTheme)));
    darkThemeAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, Ids::darkTheme, themeButton);

    // Start time: each field writes its parameter when committed.
    for (size_t i = 0; i < 4; ++i)
    {
        addAndMakeVisible (startUnitLabels[i]);
        startUnitLabels[i].setJustificationType (juce::Justification::centred);

        auto& field = startTimeEditors[i];
        addAndMakeVisible (field);
        setUpTimeField (field);

        const auto commit = [this, i]
        {
            auto& f = startTimeEditors[i];
            const int limit = i == 3 ? Params::frameLimit (Params::generatorRow (processorRef)) : fieldMaxs[i];
            const int v = juce::jlimit (0, limit, fieldValue (f));

            Params::setValue (processorRef, startParamIds[i], (float) v);
            showStartField (i, twoDigits (v));
        };
        field.onReturnKey = commit;
        field.onFocusLost = commit;
    }

    for (auto& separator : startSeparators)
    {
        addAndMakeVisible (separator);
        setUpSeparator (separator);
    }

    // Jump target: held only in the fields, tidied when committed.
    for (size_t i = 0; i < 4; ++i)
    {
        auto& field = jumpTimeEditors[i];
        addAndMakeVisible (field);
        setUpTimeField (field);
        field.setText ("00", juce::dontSendNotification);

        // Empty text reads as 0, so an emptied field shows "00" again.
        const auto commit = [this, i]
        {
            auto& f = jumpTimeEditors[i];
            const int limit = i == 3 ? Params::frameLimit (Params::generatorRow (processorRef)) : fieldMaxs[i];
            f.setText (twoDigits (juce::jlimit (0, limit, fieldValue (f))), juce::dontSendNotification);
        };
        field.onReturnKey = commit;
        field.onFocusLost = commit;
    }

    for (auto& separator : jumpSeparators)
    {
        addAndMakeVisible (separator);
        setUpSeparator (separator);
    }

    for (auto& unit : jumpUnitLabels)
    {
        addAndMakeVisible (unit);
        unit.setJustificationType (juce::Justification::centred);
    }

    frameRateLabel.setJustificationType (juce::Justification::centredLeft);
    runModeLabel.setJustificationType (juce::Justification::centredLeft);
    outputLevelLabel.setJustificationType (juce::Justification::centredLeft);

    // Output level; typed text that is not a number leaves it alone.
    addAndMakeVisible (outputLevelLabel);
    addAndMakeVisible (outputLevelSlider);
    outputLevelSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    outputLevelSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 28);
    outputLevelSlider.setRange (-60.0, 0.0, 0.1);
    outputLevelAttachment = std::make_unique<SliderAttachment> (processorRef.parameters, Ids::outputLevelDb, outputLevelSlider);
    Ltc::acceptOnlyFiniteNumbers (outputLevelSlider);

    frameRateBox.onChange = [this] { updateStartFrameRange(); };
    runModeBox.onChange = [this] { updateModeControls(); };

    // Initial state.
    updateLanguage();
    updateModeControls();
    jamSyncSourceBox.setEnabled (jamSyncToggle.getToggleState());
    ltcManualRateBox.setEnabled (! Params::isOn (processorRef, Ids::decodeAutoDetect));
    mtcManualRateBox.setEnabled (! Params::isOn (processorRef, Ids::mtcAutoDetect));
    updateStartFrameRange();
    applyTheme (Params::isOn (processorRef, Ids::darkTheme));
    applyTimecodeColour();
    syncStartTimeEditors();

    // After updateLanguage, so an update alert speaks the editor's language.
    checkForUpdates (isChinese);

    startTimerHz (10);
}

TessmarLTCGeneratorAudioProcessorEditor::~TessmarLTCGeneratorAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
    closeWindows();
}

void TessmarLTCGeneratorAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent == &timecodeLabel)
        openTimeDisplayWindow();
}

void TessmarLTCGeneratorAudioProcessorEditor::updateModeControls()
{
    const bool freeRun = Params::intValue (processorRef, Ids::runMode) == Ltc::RunMode::freeRun;
    const bool running = Params::isOn (processorRef, Ids::running);

    runButton.setEnabled (freeRun && ! running);
    pauseButton.setEnabled (freeRun && running);
    resetButton.setEnabled (freeRun);
    jumpButton.setEnabled (freeRun);
    frameRateBox.setEnabled (freeRun);

    // A text field draws its text alike whether enabled or not: the disabled
    // jump fields are dimmed as the framework dims the other disabled controls.
    for (auto& field : jumpTimeEditors)
    {
        field.setEnabled (freeRun);
        field.setAlpha (freeRun ? 1.0f : 0.5f);
    }

    for (auto& field : startTimeEditors)
        field.setEnabled (true);

    // Following the host, the box shows the rate in use, not the parameter.
    const int position = freeRun ? Params::intValue (processorRef, Ids::frameRate)
                                 : processorRef.readReadouts().generatedRateIndex;
    frameRateBox.setSelectedItemIndex (position, juce::dontSendNotification);
}

void TessmarLTCGeneratorAudioProcessorEditor::syncStartTimeEditors()
{
    for (size_t i = 0; i < 4; ++i)
    {
        auto& field = startTimeEditors[i];
        const auto text = twoDigits (Params::intValue (processorRef, startParamIds[i]));

        // A field being edited keeps its text until it is committed, also
        // between the loss of focus and the commit that follows it.
        const bool edited = field.getText() != startFieldShownText[i];
        if (field.getText() != text && ! field.hasKeyboardFocus (true) && ! edited)
            showStartField (i, text);
    }
}

void TessmarLTCGeneratorAudioProcessorEditor::showStartField (size_t index, const juce::String& text)
{
    startFieldShownText[index] = text;
    startTimeEditors[index].setText (text, juce::dontSendNotification);
}

void TessmarLTCGeneratorAudioProcessorEditor::updateStartFrameRange()
{
    const int limit = Params::frameLimit (Params::generatorRow (processorRef));
    const int sf = Params::intValue (processorRef, Ids::startFrame);

    if (sf > limit)
        Params::setValue (processorRef, Ids::startFrame, (float) limit);

    showStartField (3, twoDigits (juce::jmin (sf, limit)));

    auto& jumpFrame = jumpTimeEditors[3];
    const auto jumpText = twoDigits (juce::jmin (fieldValue (jumpFrame), limit));

    if (jumpFrame.getText() != jumpText)
        jumpFrame.setText (jumpText, juce::dontSendNotification);
}
