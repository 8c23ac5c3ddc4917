#pragma once

#include "ui/UiFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The settings window's look-and-feel: the framework's drawing with a dark or
// a light scheme.
class SettingsLAF : public juce::LookAndFeel_V4
{
public:
    SettingsLAF();
    ~SettingsLAF() override;

    void setScheme (bool dark);

private:
    // Our faces stay installed while the settings window exists.
    Ltc::UiFonts::Scope fonts;

    JUCE_DECLARE_NON_COPYABLE (SettingsLAF)
};
