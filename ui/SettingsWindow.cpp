#include "ui/SettingsWindow.h"

#include "ui/SettingsContent.h"

SettingsWindow::SettingsWindow (const juce::String& title, TessmarLTCGeneratorAudioProcessor& processor, bool dark,
                                std::function<void()> onSettingsChanged)
    : juce::DocumentWindow (title, juce::Colour (dark ? 0xff1a1a1a : 0xffd8d8d8), juce::DocumentWindow::closeButton, false)
{
    laf.setScheme (dark);
    setResizable (false, false);
    setUsingNativeTitleBar (true);

    constexpr int width = 620, maxHeight = 720;

    auto content = std::make_unique<SettingsContent> (processor, dark, laf, std::move (onSettingsChanged));
    content->setSize (width, maxHeight); // its layout sets its own height
    const int height = juce::jmin (content->getHeight(), maxHeight);

    viewport = std::make_unique<juce::Viewport> ("settings");
    viewport->setViewedComponent (content.release(), true);
    viewport->setScrollBarsShown (true, false, true, false);
    viewport->setLookAndFeel (&laf);
    // A window handed a content of no size asserts: size it first.
    viewport->setSize (width, height);

    setContentOwned (viewport.release(), true);
    setContentComponentSize (width, height);
    centreWithSize (getWidth(), getHeight());
    // Only now, sized and placed: a window manager keeps the size and place a
    // window had when it was put on the desktop.
    addToDesktop();
    setVisible (true);
}

SettingsWindow::~SettingsWindow()
{
    // The base would delete the content only after laf is gone, while the
    // viewport and the content still use it.
    clearContentComponent();
}

void SettingsWindow::closeButtonPressed()
{
    delete this;
}
