#pragma once

#include "ui/SettingsLAF.h"
#include "ui/WindowManagerLimits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TessmarLTCGeneratorAudioProcessor;

// The settings window: a SettingsContent in a vertical viewport, of a fixed
// size, put on the desktop only once sized and placed; closing deletes the
// window.
class SettingsWindow : public juce::DocumentWindow
{
public:
    SettingsWindow (const juce::String& title, TessmarLTCGeneratorAudioProcessor& processor, bool dark,
                    std::function<void()> onSettingsChanged);
    ~SettingsWindow() override;

    void closeButtonPressed() override;

private:
    SettingsLAF laf;
    std::unique_ptr<juce::Viewport> viewport;
    Ltc::WindowManagerLimits windowManagerLimits { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
