/*
 * Drives and inspects the X display through Xlib over a single lazily opened connection. Pointer
 * and key events are synthesised with XTEST and flushed at once, so they reach the server before
 * the caller pumps its message loop. Window queries walk only the root window's direct children,
 * keeping mapped ones, to report titles and positions. A screen checksum hashes the pixels of a
 * rectangle read from the root window.
 */
#include "HostDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace HostDisplay
{
namespace
{
    // Null when the display cannot be opened; available(), findWindow and typeKey test for that.
    Display* display()
    {
        // One connection for the whole run, closed by the process's end.
        static Display* d = XOpenDisplay (nullptr);
        return d;
    }

    // Gives an empty string when the window has no name property; otherwise reads nitems bytes as
    // UTF-8 and frees the property Xlib allocated.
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

bool available()
{
    int event = 0, error = 0, major = 0, minor = 0;
    // The null test comes first, so the extension is never queried without a connection.
    return display() != nullptr && XTestQueryExtension (display(), &event, &error, &major, &minor);
}

void moveTo (int x, int y)
{
    // Screen -1 moves the pointer within whatever screen it is on now.
    XTestFakeMotionEvent (display(), -1, x, y, CurrentTime);
    XFlush (display());
}

void press()
{
    // Button 1 pressed (True); release() sends the matching False event.
    XTestFakeButtonEvent (display(), 1, True, CurrentTime);
    XFlush (display());
}

void release()
{
    XTestFakeButtonEvent (display(), 1, False, CurrentTime);
    XFlush (display());
}

// An untitled mapped window is left out, and a failed tree query gives an empty array.
juce::StringArray visibleWindowTitles()
{
    juce::StringArray titles;
    auto* d = display();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return titles;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            if (const auto title = titleOf (d, children[i]); title.isNotEmpty())
                titles.add (title);
    }

    // XQueryTree allocates the child list; it is freed on every path after a successful query.
    if (children != nullptr)
        XFree (children);

    return titles;
}

juce::int64 checksumOfScreen (int x, int y, int width, int height)
{
    auto* d = display();
    // ZPixmap with AllPlanes gives whole pixel values; a failed read yields 0.
    auto* image = XGetImage (d, DefaultRootWindow (d), x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0;

    // Hash starting at 17, times 31 plus each pixel in row order; unsigned arithmetic wraps modulo
    // 2^64. A 1 x 1 area with pixel p gives 527 + p.
    juce::uint64 sum = 17;

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            sum = sum * 31 + (juce::uint64) XGetPixel (image, column, row);

    XDestroyImage (image);
    return (juce::int64) sum;
}

std::optional<Bounds> findWindow (const juce::String& title)
{
    auto* d = display();

    if (d == nullptr)
        return {};

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Bounds> found;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return {};

    // The loop stops at the first mapped child whose title matches exactly.
    for (unsigned int i = 0; i < count && ! found.has_value(); ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable
             && titleOf (d, children[i]) == title)
        {
            int x = 0, y = 0;
            Window child = 0;
            // Converts the window's origin to root coordinates; the size comes from its
            // attributes.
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

    // The name is turned into a key symbol and then into this keyboard's key code, pressed and
    // released.
    const auto code = XKeysymToKeycode (d, XStringToKeysym (keySymbolName));
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XFlush (d);
}

} // namespace HostDisplay
