#pragma once

#include "ui/TimeDisplayLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class TessmarLTCGeneratorAudioProcessor;

// The time display's content: up to four read-outs (generated, decoded LTC,
// decoded MTC, local time), each a small caption above a large time, stacked
// by weight; and a panel, opened by the gear, that chooses for each read-out
// whether it shows, its colour and its weight (all host parameters).
class TimeDisplayContent : public juce::Component,
                           private juce::Timer
{
public:
    static constexpr int numRows = 4;

    TimeDisplayContent (TessmarLTCGeneratorAudioProcessor& processor, bool dark);
    ~TimeDisplayContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void updateCaptions();
    void refreshColourCombos();
    void updateColours();

private:
    // One read-out as paint draws it.
    struct Item
    {
        juce::String caption;
        juce::String text;
        float weight = 1.0f;
        juce::Colour colour;
    };

    // Where and how large paint draws an item.
    struct Placed
    {
        int y = 0, height = 0;
        int captionHeight = 0;
        float timeHeight = 0.0f; // after the fit to the width
    };

    // The shown read-outs in row order, from the parameters and the processor now.
    std::vector<Item> buildItems() const;
    // The read-outs' area: the whole content less the open panel.
    juce::Rectangle<int> readoutArea() const;
    // The items stacked over the area; their heights add up to its height.
    static std::vector<Placed> placeItems (const std::vector<Item>& items, juce::Rectangle<int> area);
    // The text shown when no read-out is chosen.
    juce::String placeholderText() const;

    void timerCallback() override;
    void togglePanel();
    bool themeIsDark() const;

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    TimeDisplayLAF laf;
    TessmarLTCGeneratorAudioProcessor& processor;
    bool isDark;
    bool panelOpen = false;
    bool isChinese = false;

    juce::TextButton gearButton;
    std::array<juce::ToggleButton, numRows> showToggles;
    std::array<juce::Slider, numRows> sizeSliders;
    std::array<juce::ComboBox, numRows> colourBoxes;
    std::array<juce::String, numRows> captions;
    juce::Colour textColour, captionColour;

    // After the controls, so they go first.
    std::array<std::unique_ptr<ButtonAttachment>, numRows> showAttachments;
    std::array<std::unique_ptr<SliderAttachment>, numRows> sizeAttachments;
    std::array<std::unique_ptr<ComboBoxAttachment>, numRows> colourAttachments;

    // Tests reach the read-outs and the panel through this (tests/support/UiTestAccess.h).
    friend struct TimeDisplayContentTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeDisplayContent)
};
