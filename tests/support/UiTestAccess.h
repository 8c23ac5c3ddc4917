#pragma once

// Reaches the private parts of the time display's and the settings window's
// contents from a test (each class names its struct here a friend), as
// EditorTestAccess does for the editor. One definition for every test file:
// keep additions here.

#include "ui/SettingsContent.h"
#include "ui/TimeDisplayContent.h"

#include <vector>

struct TimeDisplayContentTestAccess
{
    using Item = TimeDisplayContent::Item;
    using Placed = TimeDisplayContent::Placed;

    explicit TimeDisplayContentTestAccess (juce::Component& c) : content (dynamic_cast<TimeDisplayContent&> (c)) {}

    TimeDisplayContent& content;

    // What paint draws: the read-outs, their area, where each goes, and the
    // text shown when none is chosen.
    std::vector<Item> buildItems() const { return content.buildItems(); }
    juce::Rectangle<int> readoutArea() const { return content.readoutArea(); }
    static std::vector<Placed> placeItems (const std::vector<Item>& items, juce::Rectangle<int> area)
    {
        return TimeDisplayContent::placeItems (items, area);
    }
    juce::String placeholderText() const { return content.placeholderText(); }

    // The panel and its controls.
    bool isPanelOpen() const { return content.panelOpen; }
    juce::TextButton& gearButton() { return content.gearButton; }
    juce::ToggleButton& showToggle (int row) { return content.showToggles[(size_t) row]; }
    juce::Slider& sizeSlider (int row) { return content.sizeSliders[(size_t) row]; }
    juce::ComboBox& colourBox (int row) { return content.colourBoxes[(size_t) row]; }
    const juce::String& caption (int row) const { return content.captions[(size_t) row]; }
    juce::Colour captionColour() const { return content.captionColour; }
};

struct SettingsContentTestAccess
{
    explicit SettingsContentTestAccess (juce::Component& c) : content (dynamic_cast<SettingsContent&> (c)) {}

    SettingsContent& content;

    juce::Label& versionLabel() { return content.versionLabel; }
    juce::Label& languageLabel() { return content.languageLabel; }
    juce::Label& timecodeColourLabel() { return content.timecodeColourLabel; }
    juce::Label& decodeColourLabel() { return content.decodeColourLabel; }
    juce::Label& midiInLabel() { return content.midiInLabel; }
    juce::Label& midiOutLabel() { return content.midiOutLabel; }
    juce::ComboBox& languageBox() { return content.languageBox; }
    juce::ComboBox& timecodeColourBox() { return content.timecodeColourBox; }
    juce::ComboBox& decodeColourBox() { return content.decodeColourBox; }
    juce::ToggleButton& keepDecodedToggle() { return content.keepDecodedToggle; }
    juce::ComboBox& midiInBox() { return content.midiInBox; }
    juce::ComboBox& midiOutBox() { return content.midiOutBox; }
    const juce::StringArray& midiInIds() const { return content.midiInIds; }
};
