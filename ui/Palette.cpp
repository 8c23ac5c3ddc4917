/*
 * A colour index is turned into a fixed colour, and into a name in English or Simplified Chinese
 * for the combo boxes. Both name lists are built once and kept as statics.
 */
#include "ui/Palette.h"

#include "engine/ParameterLayout.h"

namespace Ltc::Palette
{

juce::Colour colour (int index)
{
    // Three entries are not the pure colour of their name: lime green, deep
    // sky blue and blue violet.
    static const juce::Colour colours[numColours] = {
        juce::Colour (0xff32cd32), juce::Colour (0xffff0000), juce::Colour (0xffffffff), juce::Colour (0xff00bfff),
        juce::Colour (0xffffff00), juce::Colour (0xffffa500), juce::Colour (0xff00ffff), juce::Colour (0xffff00ff),
        juce::Colour (0xffffbf00), juce::Colour (0xff8a2be2),
    };

    // An out-of-range index takes the nearest end of the table: -3 gives entry 0 and 12 gives
    // entry 9.
    return colours[juce::jlimit (0, numColours - 1, index)];
}

const juce::StringArray& names (bool chinese)
{
    // These are the parameter's own choice texts, so the Chinese list must keep the same index
    // order.
    static const juce::StringArray english = getColourChoiceNames();
    static const juce::StringArray simplifiedChinese = [] {
        juce::StringArray n;
        for (const char* name : { "绿色", "红色", "白色", "蓝色", "黄色", "橙色", "青色", "品红", "琥珀", "紫色" })
            n.add (juce::String::fromUTF8 (name));
        return n;
    }();

    return chinese ? simplifiedChinese : english;
}

void fillComboBox (juce::ComboBox& box, bool chinese)
{
    box.clear (juce::dontSendNotification);

    const auto& list = names (chinese);

    // An item ID of 0 is not allowed in a ComboBox, so the IDs are index + 1.
    for (int i = 0; i < list.size(); ++i)
        box.addItem (list[i], i + 1);
}

} // namespace Ltc::Palette
