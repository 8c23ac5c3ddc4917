#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TessmarLTCGeneratorAudioProcessor;
class SettingsLAF;

// The rows of the settings window: language, the editor's two read-out
// colours, keeping the last decoded time, and the MTC input and output
// devices. Every control is set from the processor once, at construction;
// afterwards only the user moves them.
class SettingsContent : public juce::Component,
                        private juce::Timer
{
public:
    SettingsContent (TessmarLTCGeneratorAudioProcessor& processor, bool dark, SettingsLAF& laf,
                     std::function<void()> onSettingsChanged);
    ~SettingsContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void updateLanguage();
    void updateColours();
    void refreshColourCombos();
    void refreshMtcDeviceCombos();
    void populateDeviceCombo (juce::ComboBox& box, juce::StringArray& ids,
                              const juce::Array<juce::MidiDeviceInfo>& devices,
                              const juce::String& currentId, const juce::String& noneText);

    // For tests.
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getLanguageLabel() noexcept { return languageLabel; }
    juce::Label& getTimecodeColourLabel() noexcept { return timecodeColourLabel; }
    juce::Label& getDecodeColourLabel() noexcept { return decodeColourLabel; }
    juce::Label& getMidiInLabel() noexcept { return midiInLabel; }
    juce::Label& getMidiOutLabel() noexcept { return midiOutLabel; }
    juce::ComboBox& getLanguageBox() noexcept { return languageBox; }
    juce::ComboBox& getTimecodeColourBox() noexcept { return timecodeColourBox; }
    juce::ComboBox& getDecodeColourBox() noexcept { return decodeColourBox; }
    juce::ToggleButton& getKeepDecodedToggle() noexcept { return keepDecodedToggle; }
    juce::ComboBox& getMidiInBox() noexcept { return midiInBox; }
    juce::ComboBox& getMidiOutBox() noexcept { return midiOutBox; }
    const juce::StringArray& getMidiInIds() const noexcept { return midiInIds; }
    const juce::StringArray& getMidiOutIds() const noexcept { return midiOutIds; }

private:
    void timerCallback() override;
    void setParameter (const char* parameterId, float rawValue);
    void languageChosen();
    void colourChosen (const char* parameterId, const juce::ComboBox& box);
    void deviceChosen (const juce::ComboBox& box, const juce::StringArray& ids, bool input);

    SettingsLAF& laf;
    TessmarLTCGeneratorAudioProcessor& processor;
    bool isDark;
    bool isChinese = false;
    std::function<void()> onSettingsChanged;

    juce::Label versionLabel, languageLabel, timecodeColourLabel, decodeColourLabel;
    juce::ComboBox languageBox, timecodeColourBox, decodeColourBox;
    juce::ToggleButton keepDecodedToggle;
    juce::Label midiInLabel, midiOutLabel;
    juce::ComboBox midiInBox, midiOutBox;
    juce::StringArray midiInIds, midiOutIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsContent)
};
