#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The resizable desktop window of the time display. Its content is a
// TimeDisplayContent, which the editor hands over; closing deletes the window.
class TimeDisplayWindow : public juce::DocumentWindow
{
public:
    explicit TimeDisplayWindow (const juce::String& title);
    ~TimeDisplayWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeDisplayWindow)
};
