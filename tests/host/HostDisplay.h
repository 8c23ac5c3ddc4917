#pragma once

// The X display a hosted editor is shown on, seen as the user sees it: the
// pointer moved and clicked and keys typed through the XTEST extension, and
// the names and places of the top-level windows on screen. Kept apart from the test's own files
// because Xlib's headers define macros (None, Bool, Status) that clash.

#include "support/MessageLoop.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace HostDisplay
{

// True when the display in DISPLAY opens and has the XTEST extension.
bool available();

// Moves the pointer to (x, y) on screen; presses and releases the first button.
void moveTo (int x, int y);
void press();
void release();

// The titles (UTF-8) of the top-level windows that are mapped now.
juce::StringArray visibleWindowTitles();

// A click as a user makes it, with the host's message loop running between
// its steps.
inline void clickAt (int x, int y)
{
    moveTo (x, y);
    TestSupport::pumpFor (100);
    press();
    TestSupport::pumpFor (50);
    release();
    TestSupport::pumpFor (100);
}

// Clicks at (x, y) until the condition holds, up to three times, waiting a
// second after each. On a busy machine a synthetic click is now and then not
// taken as one by the window under it; a window that takes no clicks at all
// still fails.
inline bool clickUntil (int x, int y, const std::function<bool()>& seen)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        clickAt (x, y);

        if (TestSupport::pumpUntil (seen, 1000))
            return true;
    }

    return false;
}

// A checksum of the pixels on screen in the rectangle, to see whether what a
// window shows there has changed.
juce::int64 checksumOfScreen (int x, int y, int width, int height);

struct Bounds
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the mapped top-level window with this title (UTF-8) is on screen.
std::optional<Bounds> findWindow (const juce::String& title);

// Presses and releases the key of an X key symbol name ("Return", "Tab"), as
// a user types it.
void typeKey (const char* keySymbolName);

} // namespace HostDisplay
