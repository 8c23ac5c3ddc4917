#include "ui/PluginEditor.h"

#include "engine/PluginProcessor.h"

TessmarLTCGeneratorAudioProcessorEditor::TessmarLTCGeneratorAudioProcessorEditor (TessmarLTCGeneratorAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    setSize (560, 708);
}

TessmarLTCGeneratorAudioProcessorEditor::~TessmarLTCGeneratorAudioProcessorEditor() = default;

void TessmarLTCGeneratorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
}

void TessmarLTCGeneratorAudioProcessorEditor::resized() {}
