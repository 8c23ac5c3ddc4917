#pragma once

// The ten colours a time read-out can take (editor and time display), and
// their names as the colour choosers show them. A colour parameter holds an
// index into this table; its choice texts are the English names.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ltc::Palette
{

constexpr int numColours = 10;

// The colour of index, clamped to 0..9 (a parameter rounded to an integer).
juce::Colour colour (int index);

// The ten names in index order: Simplified Chinese or English.
const juce::StringArray& names (bool chinese);

// Empties the box without notification and adds the ten names with item IDs
// 1 to 10 (ID = index + 1). The selection is the caller's to set afterwards.
void fillComboBox (juce::ComboBox& box, bool chinese);

} // namespace Ltc::Palette
