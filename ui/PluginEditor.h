#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TessmarLTCGeneratorAudioProcessor;

class TessmarLTCGeneratorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TessmarLTCGeneratorAudioProcessorEditor (TessmarLTCGeneratorAudioProcessor& owner);
    ~TessmarLTCGeneratorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    TessmarLTCGeneratorAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessmarLTCGeneratorAudioProcessorEditor)
};
