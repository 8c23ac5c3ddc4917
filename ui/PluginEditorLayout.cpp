#include "ui/PluginEditor.h"

// Where every control stands, in proportion to the editor's size.

void TessmarLTCGeneratorAudioProcessorEditor::resized() {}
