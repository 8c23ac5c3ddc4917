#include "ui/EditorLookAndFeel.h"

juce::LookAndFeel_V4::ColourScheme editorColourScheme (bool dark)
{
    using C = juce::Colour;
    using Scheme = juce::LookAndFeel_V4::ColourScheme;

    // windowBackground, widgetBackground, menuBackground, outline, defaultText,
    // defaultFill, highlightedText, highlightedFill, menuText
    if (dark)
        return Scheme (C (0xff1a1a1a), C (0xff2a2a2a), C (0xff2a2a2a), C (0xff555555), C (0xffffffff),
                       C (0xff3a3a3a), C (0xffffffff), C (0xff4a4a4a), C (0xffffffff));

    return Scheme (C (0xffd8d8d8), C (0xffffffff), C (0xffffffff), C (0xff909090), C (0xff000000),
                   C (0xffe8e8e8), C (0xff000000), C (0xffdddddd), C (0xff000000));
}

EditorLookAndFeel::EditorLookAndFeel() = default;
EditorLookAndFeel::~EditorLookAndFeel() = default;

juce::Font EditorLookAndFeel::getLabelFont (juce::Label& label)
{
    return juce::LookAndFeel_V4::getLabelFont (label);
}

juce::Font EditorLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::LookAndFeel_V4::getComboBoxFont (box);
}

juce::Font EditorLookAndFeel::getPopupMenuFont()
{
    return juce::LookAndFeel_V4::getPopupMenuFont();
}

juce::Font EditorLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

void EditorLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    juce::LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void EditorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    juce::LookAndFeel_V4::drawToggleButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void EditorLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                   const juce::Justification& position, juce::GroupComponent& group)
{
    juce::LookAndFeel_V4::drawGroupComponentOutline (g, width, height, text, position, group);
}
