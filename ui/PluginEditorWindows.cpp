#include "ui/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/EditorParameters.h"
#include "ui/SettingsWindow.h"
#include "ui/TimeDisplayContent.h"
#include "ui/TimeDisplayWindow.h"

// The editor's two windows: the time display and the settings window. The
// editor holds weak references only: each window deletes itself when closed,
// and the editor's destructor deletes the ones still open.

namespace
{
    namespace Params = Ltc::EditorParameters;
}

void TessmarLTCGeneratorAudioProcessorEditor::openTimeDisplayWindow()
{
    if (timeDisplayWindow != nullptr)
    {
        timeDisplayWindow->toFront (true);
        return;
    }

    const bool chinese = Params::languageIsChinese (processorRef);
    const bool dark = Params::isOn (processorRef, Ltc::ParamIds::darkTheme);

    auto window = std::make_unique<TimeDisplayWindow> (chinese ? juce::String::fromUTF8 ("时间显示")
                                                               : juce::String ("Time Display"));
    auto content = std::make_unique<TimeDisplayContent> (processorRef, dark);
    // A window handed a content of no size asserts: size it first.
    content->setSize (640, 400);
    window->setContentOwned (content.release(), true);
    window->centreWithSize (640, 400);
    // Only now, sized and placed: a window manager keeps the size and place a
    // window had when it was put on the desktop.
    window->addToDesktop();
    window->setVisible (true);

    timeDisplayWindow = window.release();
}

void TessmarLTCGeneratorAudioProcessorEditor::showSettingsDialog()
{
    if (settingsWindow != nullptr)
    {
        settingsWindow->toFront (true);
        return;
    }

    const bool chinese = Params::languageIsChinese (processorRef);
    const bool dark = Params::isOn (processorRef, Ltc::ParamIds::darkTheme);

    settingsWindow = new SettingsWindow (chinese ? juce::String::fromUTF8 ("设置") : juce::String ("Settings"),
                                         processorRef, dark, [this] { onSettingsChanged(); });
}

void TessmarLTCGeneratorAudioProcessorEditor::onSettingsChanged()
{
    updateLanguage();
    applyTimecodeColour();
    updateModeControls();
}

void TessmarLTCGeneratorAudioProcessorEditor::closeWindows()
{
    // Deleting a window clears the weak reference to it.
    delete timeDisplayWindow.getComponent();
    delete settingsWindow.getComponent();
}
