#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace Ltc
{

constexpr int kMaxInputChannel = 63;

// The routing presets as three parallel lists: entry i of each belongs to
// preset i. They are only saved and restored, never applied.
struct RoutingPresetLists
{
    juce::StringArray names;
    std::vector<uint64_t> masks;
    std::vector<int> inputChannels;
};

// One line per preset, joined by "\n" with none after the last: the name's
// UTF-8 bytes in Base64, TAB, the mask as a signed 64-bit decimal, TAB, the
// decode input channel.
juce::String formatRoutingPresets (const juce::StringArray& names,
                                   const std::vector<uint64_t>& masks,
                                   const std::vector<int>& inputChannels);

// Reads the text written above. Lines with fewer than three TAB-separated
// fields are skipped; an empty or undecodable name becomes "?"; numbers beyond
// 64 bits saturate; channels are limited to 0..63.
RoutingPresetLists parseRoutingPresets (const juce::String& text);

} // namespace Ltc
