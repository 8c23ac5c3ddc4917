/*
 * Builds the OSC messages that carry one timecode. A fixed table of seven target formats supplies
 * each format's address word and style. makeTimecodeMessages picks a row by clamped index and
 * forms the base address "/root/word" from outgoingOscRoot. It then emits the style's time
 * messages, followed, for every style except per-field, by three shared status messages. Root
 * names are expected to pass through makeEncodableOscRootName before they get here.
 */
#include "osc/OscTimecodeFormats.h"

namespace Ltc
{

const std::array<OscTcFormat, kNumOscTcFormats>& getOscTcFormatTable()
{
    // A function-local static, built once on first call; the row order is part of the contract
    // because formatIndex is a position in it.
    static const std::array<OscTcFormat, kNumOscTcFormats> table { {
        { "Generic SMPTE", "smpte", oscStyleFourIntegers },
        { "TouchDesigner", "td", oscStylePerField },
        { "QLab", "qlab", oscStyleFourIntegers },
        { "Resolume Arena", "resolume", oscStyleFourIntegers },
        { "Mitti", "mitti", oscStyleLocateText },
        { "Millumin", "millumin", oscStyleFourIntegers },
        { "vMix", "vmix", oscStyleFourIntegers },
    } };
    return table;
}

juce::String makeEncodableOscRootName (const juce::String& name)
{
    juce::String result;

    // getAndAdvance walks whole code points, so a multi-byte character is tested and dropped as
    // one unit.
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Keeps only 0x21..0x7E minus "/" and "#"; for example "Show 1/A" becomes "Show1A".
        if (c > ' ' && c <= '~' && c != '/' && c != '#')
            result += c;
    }

    return result;
}

juce::String outgoingOscRoot (const juce::String& rootName)
{
    // Strips every "/", blank and TAB anywhere in the name, so "/main stage/" gives "mainstage"
    // and "  " falls back to "admin".
    const auto root = rootName.removeCharacters ("/ \t");
    return root.isEmpty() ? juce::String ("admin") : root;
}

std::vector<juce::OSCMessage> makeTimecodeMessages (const juce::String& rootName, int formatIndex,
                                                    const Timecode& tc, int rateIndex, bool running, bool locked)
{
    // Clamping to 0..6 means an out-of-range index never fails: 9 uses the vMix row and -1 the
    // Generic SMPTE row.
    const auto& format = getOscTcFormatTable()[(size_t) clampOscFormatIndex (formatIndex)];
    // For example, root "admin" with the TouchDesigner row gives "/admin/td".
    const auto base = "/" + outgoingOscRoot (rootName) + "/" + format.addressWord;

    const auto runningValue = (juce::int32) (running ? 1 : 0);
    const auto lockedValue = (juce::int32) (locked ? 1 : 0);

    // Captures base by reference, so the lambda is only valid inside this call.
    auto message = [&base] (const char* tail) { return juce::OSCMessage (juce::OSCAddressPattern (base + tail)); };

    std::vector<juce::OSCMessage> messages;

    switch (effectiveOscStyle (format))
    {
        case oscStylePerField:
            // Seven messages of one int32 each; the early return skips the shared status messages
            // below.
            for (auto [tail, value] : { std::pair<const char*, int> { "/timecode/hour", tc.hours },
                                        { "/timecode/minute", tc.minutes },
                                        { "/timecode/second", tc.seconds },
                                        { "/timecode/frame", tc.frames },
                                        { "/timecode/rate", rateIndex },
                                        { "/timecode/running", runningValue },
                                        { "/timecode/locked", lockedValue } })
            {
                messages.push_back (message (tail));
                messages.back().addInt32 ((juce::int32) value);
            }
            return messages;

        case oscStyleLocateText:
            messages.push_back (message ("/locate"));
            // Zero-padded text, for example 1 h 2 m 3 s 4 f gives "01:02:03:04".
            messages.back().addString (juce::String::formatted ("%02d:%02d:%02d:%02d",
                                                                tc.hours, tc.minutes, tc.seconds, tc.frames));
            break;

        default:
            messages.push_back (message ("/timecode"));
            for (auto value : { tc.hours, tc.minutes, tc.seconds, tc.frames })
                messages.back().addInt32 ((juce::int32) value);
            break;
    }

    // Shared tail, so the four-integer and locate styles each send four messages in all.
    for (auto [tail, value] : { std::pair<const char*, int> { "/frameRate", rateIndex },
                                { "/running", runningValue },
                                { "/locked", lockedValue } })
    {
        messages.push_back (message (tail));
        messages.back().addInt32 ((juce::int32) value);
    }

    return messages;
}

} // namespace Ltc
