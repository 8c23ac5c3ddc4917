/*
 * Finds a mapped top-level window by exact title and synthesises key presses, through a lazily
 * opened Xlib connection and the XTEST extension. Only the root window's direct children are
 * searched.
 */
#include "HostTopLevelWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace HostTopLevelWindow
{
namespace
{
    // Null when DISPLAY cannot be opened; find and typeKey return early then.
    Display* display()
    {
        // One connection for the whole run, closed by the process's end.
        static Display* d = XOpenDisplay (nullptr);
        return d;
    }

    // Empty when the window carries no name property; the allocated property value is freed after
    // copying.
    juce::String titleOf (Display* d, Window w)
    {
        XTextProperty name {};

        if (XGetWMName (d, w, &name) == 0 || name.value == nullptr)
            return {};

        const auto title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems);
        XFree (name.value);
        return title;
    }
}

std::optional<Bounds> find (const juce::String& title)
{
    auto* d = display();

    if (d == nullptr)
        return {};

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Bounds> found;

    // A failed tree query reports no window, as does finding no match.
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return {};

    for (unsigned int i = 0; i < count && ! found.has_value(); ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable
             && titleOf (d, children[i]) == title)
        {
            int x = 0, y = 0;
            Window child = 0;
            // Origin translated into root coordinates, so Bounds is a screen position.
            XTranslateCoordinates (d, children[i], root, 0, 0, &x, &y, &child);
            found = Bounds { x, y, attributes.width, attributes.height };
        }
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

void typeKey (const char* keySymbolName)
{
    auto* d = display();

    if (d == nullptr)
        return;

    // Both events are flushed together, so the key is down only for an instant.
    const auto code = XKeysymToKeycode (d, XStringToKeysym (keySymbolName));
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XFlush (d);
}

} // namespace HostTopLevelWindow
