/*
 * Checks the colour table behind the palette: out-of-range indices take the nearest end entry, the
 * English and Chinese names come in table order, and filling a combo box gives item ids 1 to 10
 * without choosing a selection or firing onChange.
 */
#include "support/MessageLoop.h"
#include "ui/Palette.h"
#include "ui/UiFonts.h"

#include <gtest/gtest.h>

namespace Palette = Ltc::Palette;

TEST (UiPalette, ColoursClampedToTheTable)
{
    // Indices below 0 give entry 0's colour and indices above 9 give entry 9's, as -1000 and 1000
    // show alongside the neighbours -1 and 10.
    const struct { int index; juce::uint32 argb; } cases[] = {
        { -1, 0xff32cd32 }, { 0, 0xff32cd32 }, { 1, 0xffff0000 }, { 2, 0xffffffff }, { 3, 0xff00bfff },
        { 4, 0xffffff00 }, { 5, 0xffffa500 }, { 6, 0xff00ffff }, { 7, 0xffff00ff }, { 8, 0xffffbf00 },
        { 9, 0xff8a2be2 }, { 10, 0xff8a2be2 }, { 1000, 0xff8a2be2 }, { -1000, 0xff32cd32 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Palette::colour (c.index).getARGB(), c.argb) << c.index;

    // The lock words use the framework's named colours for the same entries.
    EXPECT_EQ (Palette::colour (0), juce::Colours::limegreen);
    EXPECT_EQ (Palette::colour (1), juce::Colours::red);
    EXPECT_EQ (Palette::colour (5), juce::Colours::orange);
}

TEST (UiPalette, ChoosersListTheNamesWithItemIdsOneToTen)
{
    EXPECT_EQ (Palette::names (false).joinIntoString (","), "Green,Red,White,Blue,Yellow,Orange,Cyan,Magenta,Amber,Violet");
    EXPECT_EQ (Palette::names (true).joinIntoString (","),
               juce::String::fromUTF8 ("绿色,红色,白色,蓝色,黄色,橙色,青色,品红,琥珀,紫色"));

    const Ltc::UiFonts::Scope fonts;
    juce::ComboBox box;
    int changes = 0;
    box.onChange = [&changes] { ++changes; };

    for (const bool chinese : { true, false })
    {
        // A selection made before filling must be gone afterwards, whichever language is filled
        // in.
        box.setSelectedId (3, juce::dontSendNotification);
        Palette::fillComboBox (box, chinese);
        ASSERT_EQ (box.getNumItems(), 10);
        EXPECT_EQ (box.getItemId (0), 1);
        EXPECT_EQ (box.getItemId (9), 10);
        EXPECT_EQ (box.getItemText (box.indexOfItemId (7)), chinese ? juce::String::fromUTF8 ("青色") : juce::String ("Cyan"));
        EXPECT_EQ (box.getSelectedId(), 0) << "the caller chooses the selection";
    }

    // Runs the queued messages so that any change notice the box posted would reach onChange
    // before the count is checked.
    TestSupport::flushMessages();
    EXPECT_EQ (changes, 0) << "filling sends no change";
}
