/*
 * Opens an Xlib connection of its own to the default display and reads what the X server and the
 * window manager report about a component's native window: the manager's name from its check
 * window, the window's root-relative geometry, its map state and its WM_STATE. requestSize sends a
 * plain XResizeWindow on that connection. Connection owns the Display and closes it with the
 * probe. When the connection failed, the queries return an empty name or a default Client and
 * requestSize does nothing. waitUntilManaged polls client() while the message loop runs.
 */
#include "support/WindowManagerProbe.h"

#include "support/MessageLoop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace TestSupport
{

struct WindowManagerProbe::Connection
{
    // XOpenDisplay (nullptr) uses the DISPLAY environment variable; a null result is kept as it
    // is, and isConnected reports it.
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection() { if (display != nullptr) XCloseDisplay (display); }

    // A 32-bit property's first item, as a long; nullopt when it is not set.
    std::optional<long> longProperty (Window w, const char* name, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<long> result;

        // Asks for one item at offset 0 without deleting the property; a property of another type,
        // or one that is not 32-bit, yields nullopt.
        if (XGetWindowProperty (display, w, XInternAtom (display, name, False), 0, 1, False, type,
                                &actualType, &format, &items, &after, &data) == Success
            && data != nullptr && format == 32 && items > 0)
            result = *reinterpret_cast<long*> (data);

        // Whatever Xlib returned is freed here, after the value has already been copied out.
        if (data != nullptr)
            XFree (data);

        return result;
    }

    Display* display;
};

WindowManagerProbe::WindowManagerProbe() : x (std::make_unique<Connection>()) {}
WindowManagerProbe::~WindowManagerProbe() = default;

bool WindowManagerProbe::isConnected() const { return x->display != nullptr; }

juce::String WindowManagerProbe::windowManagerName()
{
    if (! isConnected())
        return {};

    // The root window's _NET_SUPPORTING_WM_CHECK holds the ID of the manager's check window.
    const auto check = x->longProperty (DefaultRootWindow (x->display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);

    if (! check)
        return {};

    // The manager names itself on its check window, which names itself again.
    const auto w = (Window) *check;

    // If the check window does not name itself, the ID left on the root is stale, so no manager
    // counts as running; an absent property gives nullopt, which compares unequal.
    if (x->longProperty (w, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != check)
        return {};

    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Stays "(unnamed)" when the check window has no UTF-8 _NET_WM_NAME, so a running manager
    // never gives an empty string.
    juce::String name ("(unnamed)");

    // The length is counted in 32-bit units, so at most 256 bytes of the name are read and a
    // longer name is cut off; for format 8, items counts bytes.
    if (XGetWindowProperty (x->display, w, XInternAtom (x->display, "_NET_WM_NAME", False), 0, 64, False,
                            XInternAtom (x->display, "UTF8_STRING", False),
                            &actualType, &format, &items, &after, &data) == Success
        && data != nullptr && format == 8)
        name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) items);

    if (data != nullptr)
        XFree (data);

    return name;
}

WindowManagerProbe::Client WindowManagerProbe::client (juce::Component& window)
{
    Client c;
    auto* peer = window.getPeer();

    if (! isConnected() || peer == nullptr)
        return c;

    const auto w = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes {};

    // A return of 0 means the window could not be queried, and the default Client is returned.
    if (XGetWindowAttributes (x->display, w, &attributes) == 0)
        return c;

    int rootX = 0, rootY = 0;
    Window child = 0;
    // The attributes' x and y are relative to the parent, which is the manager's frame once it has
    // reparented the window, so the origin is translated to root coordinates.
    XTranslateCoordinates (x->display, w, DefaultRootWindow (x->display), 0, 0, &rootX, &rootY, &child);

    c.bounds = { rootX, rootY, attributes.width, attributes.height };
    c.viewable = attributes.map_state == IsViewable;

    const auto wmState = XInternAtom (x->display, "WM_STATE", False);
    // The WM_STATE property's type is the WM_STATE atom itself; Iconic, Withdrawn or a missing
    // property all give false.
    c.managed = x->longProperty (w, "WM_STATE", wmState) == NormalState;
    return c;
}

void WindowManagerProbe::requestSize (juce::Component& window, int width, int height)
{
    if (auto* peer = window.getPeer(); peer != nullptr && isConnected())
    {
        XResizeWindow (x->display, (Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                       (unsigned int) width, (unsigned int) height);
        // The request would otherwise wait in Xlib's output buffer, because nothing else on this
        // connection makes Xlib flush it.
        XFlush (x->display);
    }
}

bool waitUntilManaged (WindowManagerProbe& probe, juce::Component& window, int timeoutMs)
{
    // Pumping lets the component's own connection handle its events; a window that is mapped but
    // not yet framed does not pass.
    return pumpUntil ([&]
    {
        const auto c = probe.client (window);
        return c.viewable && c.managed;
    }, timeoutMs);
}

} // namespace TestSupport
