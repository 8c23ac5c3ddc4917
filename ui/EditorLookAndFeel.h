#pragma once

#include "ui/UiFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: fonts sized by `scale` (which the layout sets
// from the editor's width) and chosen by component name, the icon buttons'
// glyphs, the toggles and the group frames.
class EditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    EditorLookAndFeel();
    ~EditorLookAndFeel() override;

    float scale = 1.0f;

    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                    const juce::Justification& position, juce::GroupComponent& group) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& field) override;

private:
    // Our faces stay installed while the editor's look-and-feel exists.
    Ltc::UiFonts::Scope fonts;

    JUCE_DECLARE_NON_COPYABLE (EditorLookAndFeel)
};

// The dark and the light colour scheme of the editor (and of its windows).
juce::LookAndFeel_V4::ColourScheme editorColourScheme (bool dark);
