#include "ui/PluginEditor.h"

#include "engine/PluginProcessor.h"

// The 10 Hz refresh of the read-outs, the captions in both languages, the
// theme, the read-out colours and the background.

void TessmarLTCGeneratorAudioProcessorEditor::timerCallback() {}

void TessmarLTCGeneratorAudioProcessorEditor::updateLanguage() {}

void TessmarLTCGeneratorAudioProcessorEditor::applyTheme (bool) {}

void TessmarLTCGeneratorAudioProcessorEditor::applyTimecodeColour() {}

void TessmarLTCGeneratorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground));
}
