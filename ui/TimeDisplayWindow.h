#pragma once

#include "ui/WindowManagerLimits.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The resizable desktop window of the time display. Its content is a
// TimeDisplayContent, which the editor hands over, sizes and places before it
// puts the window on the desktop; closing deletes the window.
class TimeDisplayWindow : public juce::DocumentWindow
{
public:
    explicit TimeDisplayWindow (const juce::String& title);
    ~TimeDisplayWindow() override;

    void closeButtonPressed() override;

private:
    Ltc::WindowManagerLimits windowManagerLimits { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeDisplayWindow)
};
