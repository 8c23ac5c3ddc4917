// The framework's X11 declarations (its display and the Xlib functions it
// loaded) are public only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/WindowManagerLimits.h"

namespace Ltc
{

WindowManagerLimits::WindowManagerLimits (juce::ResizableWindow& w) : window (w)
{
    window.addComponentListener (this);
}

WindowManagerLimits::~WindowManagerLimits()
{
    window.removeComponentListener (this);
}

// A resizable window with a constrainer takes its limits from it; any other window is held to
// fixedSize both ways, which stays (0, 0) until the window first reaches the desktop, and a least
// size of (0, 0) makes the callers write and enforce no limits.
std::pair<juce::Point<int>, juce::Point<int>> WindowManagerLimits::limits() const
{
    if (auto* c = window.getConstrainer(); c != nullptr && window.isResizable())
        return { { c->getMinimumWidth(), c->getMinimumHeight() }, { c->getMaximumWidth(), c->getMaximumHeight() } };

    return { fixedSize, fixedSize };
}

void WindowManagerLimits::componentParentHierarchyChanged (juce::Component&)
{
    if (auto* peer = window.getPeer(); peer != nullptr && window.isOnDesktop())
    {
        // Only the first placement records the size, so a window taken off the desktop and put
        // back keeps the size it first had.
        if (fixedSize.isOrigin())
            fixedSize = { window.getWidth(), window.getHeight() };

        // The framework places a window again at its first paint, which
        // replaces the hints: that paint is made now, while the window is not
        // shown yet, before they are written.
        peer->repaint (window.getLocalBounds());
        // Done before tellWindowManager below, so the hints it writes come after the paint's
        // placement rather than being replaced by it.
        peer->performAnyPendingRepaintsNow();
    }

    tellWindowManager();
}

void WindowManagerLimits::componentVisibilityChanged (juce::Component&)
{
    tellWindowManager();
}

void WindowManagerLimits::componentMovedOrResized (juce::Component&, bool, bool)
{
    const auto [least, most] = limits();
    // The upper bound is raised to the lower one when smaller, so jlimit always gets a valid
    // range: least 360 and most 200 give a width of 360.
    const auto width = juce::jlimit (least.x, juce::jmax (least.x, most.x), window.getWidth());
    const auto height = juce::jlimit (least.y, juce::jmax (least.y, most.y), window.getHeight());

    // The resize back calls this again, within the limits.
    if (window.isOnDesktop() && ! least.isOrigin() && (width != window.getWidth() || height != window.getHeight()))
        window.setSize (width, height);
    else
        tellWindowManager();
}

void WindowManagerLimits::tellWindowManager()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();

    if (peer == nullptr || ! window.isOnDesktop())
        return;

    peer->setConstrainer (nullptr);

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    const auto scale = peer->getPlatformScaleFactor();
    // Hints are in physical pixels: at scale 1.5 a least width of 360 becomes 540, and no size
    // goes below 1.
    const auto physical = [scale] (int size) { return juce::jmax (1, juce::roundToInt (scale * size)); };
    const auto bounds = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds());
    const auto [least, most] = limits();

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (auto* hints = x11->xAllocSizeHints())
    {
        hints->flags = USPosition | USSize;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = bounds.getWidth();
        hints->height = bounds.getHeight();

        // Without a known least size, only the position and size are hinted.
        if (! least.isOrigin())
        {
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = physical (least.x);
            hints->min_height = physical (least.y);
            hints->max_width = physical (most.x);
            hints->max_height = physical (most.y);
        }

        // The peer's native handle is the X window's id, widened through pointer_sized_uint before
        // the cast.
        x11->xSetWMNormalHints (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), hints);
        x11->xFree (hints);
    }
   #endif
}

} // namespace Ltc
