/*
 * Routing presets are converted to and from tab-separated text, one line per preset. Names travel
 * as Base64 of their raw bytes, so a tab or newline inside a name cannot split a line. Numbers
 * pass through the shared decimal reader.
 */
#include "engine/RoutingPresets.h"

#include "engine/DecimalText.h"

namespace Ltc
{
namespace
{
    juce::String nameToBase64 (const juce::String& name)
    {
        // The stored bytes as they are, even when they are not valid UTF-8.
        const char* bytes = name.toRawUTF8();
        return juce::Base64::toBase64 (bytes, std::strlen (bytes));
    }

    juce::String nameFromBase64 (const juce::String& field)
    {
        juce::MemoryOutputStream bytes;
        if (! juce::Base64::convertFromBase64 (bytes, field))
            return {};
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
    }
}

juce::String formatRoutingPresets (const juce::StringArray& names,
                                   const std::vector<uint64_t>& masks,
                                   const std::vector<int>& inputChannels)
{
    juce::StringArray lines;

    // The names list sets the count: a missing mask or channel is written as 0, and extra entries
    // in the other lists are dropped.
    for (int i = 0; i < names.size(); ++i)
    {
        const auto index = (size_t) i;
        const auto mask = index < masks.size() ? masks[index] : 0;
        const auto channel = index < inputChannels.size() ? inputChannels[index] : 0;
        // The mask is written as signed, so one with bit 63 set appears negative; the parser's
        // cast back to uint64_t restores the same bits.
        lines.add (nameToBase64 (names[i]) + "\t" + juce::String ((juce::int64) mask) + "\t" + juce::String (channel));
    }

    return lines.joinIntoString ("\n");
}

RoutingPresetLists parseRoutingPresets (const juce::String& text)
{
    RoutingPresetLists presets;
    if (text.isEmpty())
        return presets;

    juce::StringArray lines;
    lines.addLines (text);

    for (const auto& line : lines)
    {
        juce::StringArray fields;
        fields.addTokens (line, "\t", "");
        if (fields.size() < 3)
            continue;

        auto name = nameFromBase64 (fields[0]);
        if (name.isEmpty())
            name = "?";

        presets.names.add (name);
        presets.masks.push_back ((uint64_t) readDecimalInt64 (fields[1]));
        presets.inputChannels.push_back ((int) juce::jlimit<int64_t> (0, kMaxInputChannel, readDecimalInt64 (fields[2])));
    }

    return presets;
}

} // namespace Ltc
