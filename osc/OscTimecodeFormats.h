#pragma once

#include <juce_osc/juce_osc.h>

#include "engine/Timecode.h"

#include <array>
#include <vector>

namespace Ltc
{

// How a target application expects timecode over OSC.
enum OscTcStyle
{
    oscStyleFourIntegers = 0, // one /timecode message with hours, minutes, seconds, frames
    oscStylePerField = 1,     // one message per field under /timecode/
    oscStyleLocateText = 2    // one /locate message with the time as text
};

// One target format: its name for a user, the second address element of every
// message and the style of its messages (any style other than 1 and 2 acts as 0).
struct OscTcFormat
{
    const char* displayName;
    const char* addressWord;
    int style;
};

constexpr int kNumOscTcFormats = 7;

// The seven formats, indexed by the bridge's formatIndex.
const std::array<OscTcFormat, kNumOscTcFormats>& getOscTcFormatTable();

inline int clampOscFormatIndex (int index) noexcept { return juce::jlimit (0, kNumOscTcFormats - 1, index); }

// Style of a row with unknown values folded onto the four-integer style.
inline int effectiveOscStyle (const OscTcFormat& format) noexcept
{
    return (format.style == oscStylePerField || format.style == oscStyleLocateText) ? format.style
                                                                                     : oscStyleFourIntegers;
}

// A root name with every character removed that cannot stand in an OSC address
// element: anything outside printable ASCII, blanks, "/" and "#". The
// framework throws on such characters, so configured names pass through here.
juce::String makeEncodableOscRootName (const juce::String& name);

// First address element of outgoing messages: the configured name without
// "/", blanks and TABs, or "admin" when nothing is left.
juce::String outgoingOscRoot (const juce::String& rootName);

// The messages of one timecode in the given format, in sending order. The
// root name must already be encodable (see makeEncodableOscRootName).
std::vector<juce::OSCMessage> makeTimecodeMessages (const juce::String& rootName, int formatIndex,
                                                    const Timecode& tc, int rateIndex, bool running, bool locked);

} // namespace Ltc
