#pragma once

// What the X server and the window manager make of our windows, seen through
// a connection of the test's own (as another program on the desktop sees
// them), and resize requests sent the way such a program sends them: through
// the window manager.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace TestSupport
{

class WindowManagerProbe
{
public:
    WindowManagerProbe();
    ~WindowManagerProbe();

    bool isConnected() const;

    // The running window manager's name; empty when none has taken the screen.
    juce::String windowManagerName();

    struct Client
    {
        juce::Rectangle<int> bounds; // the client area, in screen coordinates
        bool viewable = false;
        bool managed = false;        // the manager has framed it (ICCCM WM_STATE "normal")
    };

    // The window of a component on the desktop.
    Client client (juce::Component& window);

    // Asks for a new client size, as a pager or a user's drag would.
    void requestSize (juce::Component& window, int width, int height);

private:
    struct Connection;
    std::unique_ptr<Connection> x;
};

// Runs the message loop until the window is shown and framed by the manager.
bool waitUntilManaged (WindowManagerProbe& probe, juce::Component& window, int timeoutMs = 5000);

} // namespace TestSupport
