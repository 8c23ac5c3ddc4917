#pragma once

// Typed text in a slider's text box that is not a number must not move the
// value. Without this, a box bound to a parameter that has no text parser of
// its own reads "abc", "", "-", "inf" and "−6" (U+2212) as 0 (for an output
// level: the loudest) and "nan" as NaN, which the host then saves.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ltc
{

// From now on, typed text that is not a finite number ("abc", "", "-", "inf",
// "nan", "−6" with U+2212) leaves the value as it is and puts the box's text
// back; text that begins with a decimal number ("-6", "-6 dB", ".5") goes
// through the slider's parser as before, then is clamped and snapped. Apply it after any SliderAttachment is
// made: the attachment installs its own parser, which this one wraps.
void acceptOnlyFiniteNumbers (juce::Slider& slider);

// True when text begins, after spaces, with an optional sign and decimal
// digits with an optional point, whatever follows.
bool startsWithDecimalNumber (const juce::String& text);

} // namespace Ltc
