#include "ui/PluginEditor.h"

#include "engine/PluginProcessor.h"

// Construction, destruction, the controls' actions and the mode rules.

TessmarLTCGeneratorAudioProcessorEditor::TessmarLTCGeneratorAudioProcessorEditor (TessmarLTCGeneratorAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), processorRef (processor)
{
    setSize (560, 708);
    setLookAndFeel (&lookAndFeel);
}

TessmarLTCGeneratorAudioProcessorEditor::~TessmarLTCGeneratorAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
    closeWindows();
}

void TessmarLTCGeneratorAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent&) {}

void TessmarLTCGeneratorAudioProcessorEditor::updateModeControls() {}

void TessmarLTCGeneratorAudioProcessorEditor::syncStartTimeEditors() {}

void TessmarLTCGeneratorAudioProcessorEditor::updateStartFrameRange() {}
