/*
 * Checks, slot by slot, that editorColourScheme (true) and editorColourScheme (false) give the
 * ARGB values in the two tables; each mismatch is reported with its slot index.
 */
#include "ui/EditorLookAndFeel.h"

#include <gtest/gtest.h>

TEST (UiEditorColourScheme, DarkAndLightTables)
{
    using S = juce::LookAndFeel_V4::ColourScheme;
    const S::UIColour slots[] = { S::windowBackground, S::widgetBackground, S::menuBackground, S::outline, S::defaultText,
                                  S::defaultFill, S::highlightedText, S::highlightedFill, S::menuText };
    // dark[i] and light[i] belong to slots[i], and the loop indexes all three by the size of
    // slots, so the arrays must keep the same length and order.
    const juce::uint32 dark[] = { 0xff1a1a1a, 0xff2a2a2a, 0xff2a2a2a, 0xff555555, 0xffffffff, 0xff3a3a3a, 0xffffffff, 0xff4a4a4a, 0xffffffff };
    const juce::uint32 light[] = { 0xffd8d8d8, 0xffffffff, 0xffffffff, 0xff909090, 0xff000000, 0xffe8e8e8, 0xff000000, 0xffdddddd, 0xff000000 };

    const auto darkScheme = editorColourScheme (true);
    const auto lightScheme = editorColourScheme (false);

    for (size_t i = 0; i < std::size (slots); ++i)
    {
        EXPECT_EQ (darkScheme.getUIColour (slots[i]).getARGB(), dark[i]) << i;
        EXPECT_EQ (lightScheme.getUIColour (slots[i]).getARGB(), light[i]) << i;
    }
}
