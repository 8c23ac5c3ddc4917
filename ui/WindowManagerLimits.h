#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ltc
{

// Holds a top-level window with a native title bar to its size limits under a
// window manager, for as long as this lives: a resizable window's constrainer
// limits, else the size the window had when it was put on the desktop.
//
// The framework's own hints (JUCE 7.0.5 on X11) do not hold them: they subtract
// the manager's frame from limits that already are the client area's (a least
// size of 360 x 240 became 358 x 215), and every move or resize the program
// makes, and the first paint, replace them with a position and a size alone (a
// fixed window took any size). So the window's peer gets no constrainer, which
// keeps the framework from writing limits, and the limits are written here
// whenever the window is put on the desktop, shown, moved or resized. A manager
// that grants a program's resize request beyond the limits anyway (fluxbox) is
// answered with a resize back within them. Does nothing off X11.
class WindowManagerLimits : private juce::ComponentListener
{
public:
    explicit WindowManagerLimits (juce::ResizableWindow& window);
    ~WindowManagerLimits() override;

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    // Least and most client sizes, as (width, height) in logical pixels.
    std::pair<juce::Point<int>, juce::Point<int>> limits() const;
    void tellWindowManager();

    juce::ResizableWindow& window;
    juce::Point<int> fixedSize;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerLimits)
};

} // namespace Ltc
