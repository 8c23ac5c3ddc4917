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

    // Tests reach the rows' controls through this (tests/support/UiTestAccess.h).
    friend struct SettingsContentTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsContent)
};
