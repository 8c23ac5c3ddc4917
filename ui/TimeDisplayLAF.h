#pragma once

#include "ui/UiFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The time display's look-and-feel: the framework's, with the gear drawn from
// the icon face.
class TimeDisplayLAF : public juce::LookAndFeel_V4
{
public:
    TimeDisplayLAF();
    ~TimeDisplayLAF() override;

    // The content's only text button is the gear.
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

private:
    // Our faces stay installed while the time display exists.
    Ltc::UiFonts::Scope fonts;

    JUCE_DECLARE_NON_COPYABLE (TimeDisplayLAF)
};
