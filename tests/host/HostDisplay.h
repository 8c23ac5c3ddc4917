#pragma once

// The X display a hosted editor is shown on, seen as the user sees it: the
// pointer moved and clicked through the XTEST extension, and the names of
// the top-level windows on screen. Kept apart from the test's own files
// because Xlib's headers define macros (None, Bool, Status) that clash.

#include <juce_core/juce_core.h>

namespace HostDisplay
{

// True when the display in DISPLAY opens and has the XTEST extension.
bool available();

// Moves the pointer to (x, y) on screen and clicks the first button.
void moveTo (int x, int y);
void press();
void release();

// The titles (UTF-8) of the top-level windows that are mapped now.
juce::StringArray visibleWindowTitles();

} // namespace HostDisplay
