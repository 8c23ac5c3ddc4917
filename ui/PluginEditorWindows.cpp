#include "ui/PluginEditor.h"

// The editor's two windows: the time display and the settings window.

void TessmarLTCGeneratorAudioProcessorEditor::openTimeDisplayWindow() {}

void TessmarLTCGeneratorAudioProcessorEditor::showSettingsDialog() {}

void TessmarLTCGeneratorAudioProcessorEditor::onSettingsChanged() {}

void TessmarLTCGeneratorAudioProcessorEditor::closeWindows() {}
