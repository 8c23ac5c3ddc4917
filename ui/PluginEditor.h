#pragma once

#include "ui/EditorLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class TessmarLTCGeneratorAudioProcessor;
class TimeDisplayWindow;
class SettingsWindow;

// The plug-in's editor. Its work is spread over several files, one concern
// each: PluginEditor.cpp (construction, destruction, actions, mode rules),
// PluginEditorReadouts.cpp (the 10 Hz refresh, captions, theme, colours,
// paint), PluginEditorLayout.cpp (resized) and PluginEditorWindows.cpp (the
// time-display and settings windows).
class TessmarLTCGeneratorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                                private juce::Timer
{
public:
    // The size the editor is designed at and opens at; the layout's lengths
    // are those at this width. The host may resize it up to twice this size,
    // at the same ratio.
    static constexpr int designWidth = 560;
    static constexpr int designHeight = 708;

    // Runs the daily update check (Ltc::checkForUpdatesIfDue) once built.
    explicit TessmarLTCGeneratorAudioProcessorEditor (TessmarLTCGeneratorAudioProcessor& processor);

    // The same, with checkForUpdates run in its place, given whether the
    // editor speaks Simplified Chinese.
    TessmarLTCGeneratorAudioProcessorEditor (TessmarLTCGeneratorAudioProcessor& processor,
                                             const std::function<void (bool chinese)>& checkForUpdates);
    ~TessmarLTCGeneratorAudioProcessorEditor() override;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void updateModeControls();
    void syncStartTimeEditors();
    void showStartField (size_t index, const juce::String& text);
    void updateStartFrameRange();

    void updateLanguage();
    void applyTheme (bool dark);
    void applyTimecodeColour();

    void openTimeDisplayWindow();
    void showSettingsDialog();

    // Called by the settings window after the user changed the language or a
    // read-out colour: re-captions and re-colours the editor.
    void onSettingsChanged();

private:
    void timerCallback() override;

    // Deletes the windows still open (time display first); for the destructor.
    void closeWindows();

    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    TessmarLTCGeneratorAudioProcessor& processorRef;
    EditorLookAndFeel lookAndFeel;

    juce::Label timecodeLabel;
    juce::Label titleLabel;
    juce::Label ltcDecodedLabel;
    juce::Label ltcStatusLabel;
    juce::Label mtcDecodedLabel;
    juce::Label mtcStatusLabel;
    juce::Label mtcManualRateLabel;

    juce::GroupComponent ltcDecodeGroup, mtcDecodeGroup, runGroup, timeOffsetGroup, outputGroup;

    juce::TextButton runButton, pauseButton, resetButton, jumpButton;
    juce::TextButton themeButton;
    juce::TextButton settingsButton;
    juce::TextButton timeDisplayButton;

    juce::ComboBox frameRateBox;
    juce::ComboBox runModeBox;
    juce::Slider outputLevelSlider;
    juce::Label frameRateLabel, runModeLabel, outputLevelLabel;

    juce::ToggleButton ltcAutoRateToggle;
    juce::ToggleButton mtcAutoRateToggle;
    juce::ToggleButton mtcOutputToggle;
    juce::ToggleButton jamSyncToggle;

    juce::ComboBox ltcManualRateBox;
    juce::ComboBox mtcManualRateBox;
    juce::ComboBox jamSyncSourceBox;
    juce::Label ltcManualRateLabel;

    std::array<juce::TextEditor, 4> startTimeEditors;
    // The text the editor itself last put in each start field. A field whose
    // text differs holds the user's edit: its commit follows the loss of
    // focus as a posted message, and the 10 Hz synchronisation must not
    // overwrite the edit before that message runs.
    std::array<juce::String, 4> startFieldShownText;
    std::array<juce::Label, 4> startUnitLabels;
    std::array<juce::Label, 3> startSeparators;
    std::array<juce::TextEditor, 4> jumpTimeEditors;
    std::array<juce::Label, 3> jumpSeparators;
    std::array<juce::Label, 4> jumpUnitLabels;

    // Declared after every control, so they are destroyed first.
    std::unique_ptr<ComboBoxAttachment> frameRateAttachment;
    std::unique_ptr<ComboBoxAttachment> runModeAttachment;
    std::unique_ptr<ButtonAttachment> darkThemeAttachment;
    std::unique_ptr<SliderAttachment> outputLevelAttachment;
    std::unique_ptr<ButtonAttachment> decodeAutoDetectAttachment;
    std::unique_ptr<ComboBoxAttachment> decodeFrameRateAttachment;
    std::unique_ptr<ButtonAttachment> mtcAutoDetectAttachment;
    std::unique_ptr<ComboBoxAttachment> mtcFrameRateAttachment;
    std::unique_ptr<ButtonAttachment> mtcOutputAttachment;
    std::unique_ptr<ButtonAttachment> jamSyncAttachment;
    std::unique_ptr<ComboBoxAttachment> jamSyncSourceAttachment;

    juce::Component::SafePointer<TimeDisplayWindow> timeDisplayWindow;
    juce::Component::SafePointer<SettingsWindow> settingsWindow;

    bool isChinese = false;
    bool isStandalone = false;

    // Shows the buttons' tooltips (hosts show none of their own). A hidden
    // child that sizes and places itself; the layout leaves it alone.
    juce::TooltipWindow tooltipWindow { this };

    // Tests reach the controls through this (tests/support/EditorTestAccess.h).
    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessmarLTCGeneratorAudioProcessorEditor)
};
