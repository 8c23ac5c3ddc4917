#pragma once

// A top-level window on the X display found by its title, and keys typed on
// the display (XTEST) as a user types them. Apart from the test files for
// the same reason as HostDisplay.h: Xlib's macros.

#include <juce_core/juce_core.h>

#include <optional>

namespace HostTopLevelWindow
{

struct Bounds
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the mapped top-level window with this title (UTF-8) is on screen.
std::optional<Bounds> find (const juce::String& title);

// Presses and releases the key of an X key symbol name ("Return", "Tab").
void typeKey (const char* keySymbolName);

} // namespace HostTopLevelWindow
