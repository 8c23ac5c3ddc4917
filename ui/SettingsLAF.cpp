#include "ui/SettingsLAF.h"

#include "ui/EditorLookAndFeel.h"

SettingsLAF::SettingsLAF() = default;
SettingsLAF::~SettingsLAF() = default;

void SettingsLAF::setScheme (bool dark)
{
    // The scheme resets the framework's standard colours; the list and scroll
    // bar colours below override what it gave them.
    setColourScheme (editorColourScheme (dark));

    const juce::Colour widget (dark ? 0xff2a2a2a : 0xffffffff);
    const juce::Colour outline (dark ? 0xff555555 : 0xff909090);
    const juce::Colour text (dark ? 0xffffffff : 0xff000000);

    setColour (juce::ListBox::backgroundColourId, widget);
    setColour (juce::ListBox::outlineColourId, outline);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ScrollBar::thumbColourId, outline);
}
