#include "ui/TimeDisplayWindow.h"

// Not on the desktop yet: see openTimeDisplayWindow.
TimeDisplayWindow::TimeDisplayWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (0xff000000), juce::DocumentWindow::allButtons, false)
{
    setResizable (true, true);
    setResizeLimits (360, 240, 4000, 4000);
    setUsingNativeTitleBar (true);
}

TimeDisplayWindow::~TimeDisplayWindow() = default;

void TimeDisplayWindow::closeButtonPressed()
{
    // Nothing refers to the window but the editor's weak reference.
    delete this;
}
