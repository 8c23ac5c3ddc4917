/*
 * Unit tests for the OSC timecode format table and the static helpers of OscManager: cleaning the
 * outgoing root name, limiting a requested configuration, converting message arguments, and
 * expiring received timecode. Each test calls a helper directly on literal inputs and compares the
 * result. The root-name test passes every cleaned name to makeTimecodeMessages in every format, so
 * any name that makeUsableConfig lets through must also encode without throwing.
 */
#include "osc/OscTimecodeFormats.h"
#include "support/OscPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Ltc::OscManager;

TEST (OscFormats, TableHasSevenRowsInOrder)
{
    struct Row { const char* name; const char* word; int style; };
    const Row expected[] = {
        { "Generic SMPTE", "smpte", 0 }, { "TouchDesigner", "td", 1 }, { "QLab", "qlab", 0 },
        { "Resolume Arena", "resolume", 0 }, { "Mitti", "mitti", 2 }, { "Millumin", "millumin", 0 },
        { "vMix", "vmix", 0 },
    };
    const auto& table = Ltc::getOscTcFormatTable();
    ASSERT_EQ (table.size(), 7u);
    for (size_t r = 0; r < table.size(); ++r)
    {
        EXPECT_STREQ (table[r].displayName, expected[r].name);
        EXPECT_STREQ (table[r].addressWord, expected[r].word);
        EXPECT_EQ (table[r].style, expected[r].style);
    }
    // A row whose style is 9, outside the styles the table uses, falls back to the four-integer
    // style.
    EXPECT_EQ (Ltc::effectiveOscStyle ({ "x", "x", 9 }), Ltc::oscStyleFourIntegers);
}

TEST (OscFormats, OutgoingRootIsCleanedOrDefaults)
{
    EXPECT_EQ (Ltc::outgoingOscRoot ("admin"), "admin");
    // Spaces are removed rather than replaced, and a name made only of slashes and whitespace, or
    // an empty one, falls back to "admin".
    EXPECT_EQ (Ltc::outgoingOscRoot ("my stage"), "mystage");
    EXPECT_EQ (Ltc::outgoingOscRoot ("/ \t//"), "admin");
    EXPECT_EQ (Ltc::outgoingOscRoot (""), "admin");
}

// The framework throws OSCFormatError for an address it cannot encode; no
// configured root name may lead there.
TEST (OscFormats, ConfiguredRootNamesNeverMakeUnencodableAddresses)
{
    std::vector<juce::String> names { "régie", "舞台", "a#b", "x\x01y", "😀", "ok-Name_1.*?", "#/ \t" };
    // Code points 1 to 0x2FF, each placed between "a" and "b", cover control characters, ASCII
    // punctuation and letters beyond ASCII.
    for (juce::juce_wchar c = 1; c < 0x300; ++c)
        names.push_back (juce::String ("a") + juce::String::charToString (c) + "b");

    for (const auto& name : names)
    {
        OscManager::Config requested;
        requested.rootName = name;
        requested.formatIndex = 4;
        const auto usable = OscManager::makeUsableConfig (requested);

        // Every format index from 0 to kNumOscTcFormats - 1 is tried with the same cleaned root
        // and timecode 1:2:3:4.
        for (int format = 0; format < Ltc::kNumOscTcFormats; ++format)
            EXPECT_NO_THROW (Ltc::makeTimecodeMessages (usable.rootName, format, { 1, 2, 3, 4, false }, 2, true, false))
                << name;
    }

    OscManager::Config requested;
    requested.rootName = "ré gie/#\x01";
    // The accented letter, the space, the slash, the '#' and the control byte are all dropped,
    // while '*' survives, as the next case shows.
    EXPECT_EQ (OscManager::makeUsableConfig (requested).rootName, "rgie");
    requested.rootName = "stage*1";
    EXPECT_EQ (OscManager::makeUsableConfig (requested).rootName, "stage*1");
}

TEST (OscFormats, FormatIndexIsLimitedWhereTheConfigurationIsTaken)
{
    OscManager::Config requested;
    // The table has seven rows, so indices clamp to 0..6: for example, 7 and 1000 give 6, while -1
    // and INT_MIN give 0.
    for (auto [given, used] : { std::pair<int, int> { 0, 0 }, { 6, 6 }, { 7, 6 }, { 1000, 6 }, { -1, 0 },
                                { std::numeric_limits<int>::min(), 0 } })
    {
        requested.formatIndex = given;
        EXPECT_EQ (OscManager::makeUsableConfig (requested).formatIndex, used) << given;
    }
}

TEST (OscFormats, ArgumentConversions)
{
    using juce::OSCMessage;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();

    struct IntCase { OSCMessage message; int expected; const char* what; };
    // Floats are truncated toward zero and saturate at the int32 limits. 2147483520 is the largest
    // float below 2^31 and comes through exactly, while 2^31 itself becomes INT_MAX. NaN, the
    // infinities, strings and blobs all yield the default of 7.
    const IntCase intCases[] = {
        { OSCMessage ("/a"), 7, "missing" },
        { OSCMessage ("/a", (juce::int32) -3), -3, "int32 unchanged" },
        { OSCMessage ("/a", (juce::int32) maxInt), maxInt, "largest int32" },
        { OSCMessage ("/a", 2.9f), 2, "float truncated" },
        { OSCMessage ("/a", -2.9f), -2, "negative float truncated toward zero" },
        { OSCMessage ("/a", -0.5f), 0, "small negative float" },
        { OSCMessage ("/a", 2147483520.0f), 2147483520, "largest float below 2^31" },
        { OSCMessage ("/a", 2147483648.0f), maxInt, "2^31 saturates" },
        { OSCMessage ("/a", 3.0e9f), maxInt, "beyond int32 saturates" },
        { OSCMessage ("/a", 1.0e30f), maxInt, "huge saturates" },
        { OSCMessage ("/a", std::numeric_limits<float>::max()), maxInt, "float max saturates" },
        { OSCMessage ("/a", -2147483648.0f), minInt, "-2^31 exact" },
        { OSCMessage ("/a", -3.0e9f), minInt, "below int32 saturates" },
        { OSCMessage ("/a", -1.0e30f), minInt, "huge negative saturates" },
        { OSCMessage ("/a", nan), 7, "NaN" },
        { OSCMessage ("/a", inf), 7, "infinity" },
        { OSCMessage ("/a", -inf), 7, "minus infinity" },
        { OSCMessage ("/a", juce::String ("12")), 7, "string" },
        { OSCMessage ("/a", juce::MemoryBlock (4, true)), 7, "blob" },
    };
    for (const auto& c : intCases)
        EXPECT_EQ (OscManager::argInt (c.message, 0, 7), c.expected) << c.what;

    const OSCMessage twoArgs ("/a", (juce::int32) 1, 5.5f);
    // Index 1 reads 5.5f as 5; an index past the last argument, or a negative one, returns the
    // default.
    EXPECT_EQ (OscManager::argInt (twoArgs, 1, 0), 5);
    EXPECT_EQ (OscManager::argInt (twoArgs, 2, 9), 9);
    EXPECT_EQ (OscManager::argInt (twoArgs, -1, 9), 9);

    struct FloatCase { OSCMessage message; float expected; const char* what; };
    // Finite floats pass unchanged and int32 values are converted; NaN, the infinities and strings
    // yield the default of 0.25.
    const FloatCase floatCases[] = {
        { OSCMessage ("/a"), 0.25f, "missing" },
        { OSCMessage ("/a", (juce::int32) -80), -80.0f, "int32 converted" },
        { OSCMessage ("/a", -6.5f), -6.5f, "float unchanged" },
        { OSCMessage ("/a", 1.0e30f), 1.0e30f, "huge finite float unchanged" },
        { OSCMessage ("/a", nan), 0.25f, "NaN" },
        { OSCMessage ("/a", -inf), 0.25f, "minus infinity" },
        { OSCMessage ("/a", juce::String ("-6")), 0.25f, "string" },
    };
    for (const auto& c : floatCases)
        EXPECT_EQ (OscManager::argFloat (c.message, 0, 0.25f), c.expected) << c.what;
}

TEST (OscFormats, ReceivedTimecodeExpiresAt251Milliseconds)
{
    // Timecode counts as expired once more than 250 ms have passed: 1250 - 1000 = 250 is still
    // fresh, while 1251 - 1000 = 251 is expired.
    EXPECT_FALSE (OscManager::receivedTimecodeExpired (1000, 1000));
    EXPECT_FALSE (OscManager::receivedTimecodeExpired (1250, 1000));
    EXPECT_TRUE (OscManager::receivedTimecodeExpired (1251, 1000));
    // The millisecond counter wraps around 2^32: the unsigned difference copes.
    EXPECT_FALSE (OscManager::receivedTimecodeExpired (100, 0xFFFFFFFFu - 149));
    // When the received time is 0xFFFFFFFF - 149, now = 101 gives an unsigned difference of 101 +
    // 150 = 251, which is expired, while now = 100 gives 250, which is not.
    EXPECT_TRUE (OscManager::receivedTimecodeExpired (101, 0xFFFFFFFFu - 149));
}
