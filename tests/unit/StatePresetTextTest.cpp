/*
 * Tests two text readers used for saved routing presets. The first, readDecimalInt64, reads a
 * signed decimal as atoll does but clamps values out of range to the int64 limits. The others,
 * parseRoutingPresets and formatRoutingPresets, read and write one preset per line as a Base64
 * name, a mask and an input channel separated by tabs. Table cases give each rule a line and
 * compare the names, masks and channels that come back. A round trip checks that writing and then
 * reading gives the same three arrays.
 */
#include "engine/DecimalText.h"
#include "engine/RoutingPresets.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
}

TEST (StateDecimalText, ReadsLikeAtollButSaturates)
{
    struct Case { const char* text; int64_t value; };
    // Leading whitespace and one sign are skipped, digits stop at the first non-digit, and text
    // with no digit there reads as 0; past the range the result stays at the limit, e.g.
    // -9223372036854775809 gives kMin.
    const Case cases[] = {
        { "42", 42 }, { "  \t\n-5", -5 }, { "+7", 7 }, { "-0", 0 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 },
        { "- 5", 0 }, { "0x10", 0 }, { "--3", 0 }, { "007", 7 },
        { "9223372036854775807", kMax }, { "9223372036854775808", kMax },
        { "-9223372036854775808", kMin }, { "-9223372036854775809", kMin },
        { "-9223372036854775805", kMin + 3 },
        { "99999999999999999999999999999999", kMax }, { "-99999999999999999999999999999999", kMin },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Ltc::readDecimalInt64 (c.text), c.value) << '"' << c.text << '"';
}

TEST (StatePresetText, LinesAreReadByTheirRules)
{
    struct Preset { const char* name; uint64_t mask; int channel; };
    struct Case { const char* text; std::vector<Preset> presets; };
    // Masks are uint64_t but are read as signed decimals, so -9223372036854775805 becomes kMin +
    // 3, whose bits are 0x8000000000000003. Channels are clamped to 0..63, and a name that does
    // not decode to text shows as "?". A line needs at least three fields, and blank lines between
    // presets are skipped.
    const Case cases[] = {
        { "", {} },
        { "QQ==\t3\t1", { { "A", 3, 1 } } },
        { "QQ==\t3", {} },                                        // two fields: dropped
        { "QQ==\t3\t1\textra\tmore", { { "A", 3, 1 } } },          // fields after the third ignored
        { "\t3\t1", { { "?", 3, 1 } } },                           // empty name
        { "!!!!\t3\t1", { { "?", 3, 1 } } },                       // not Base64
        { "QQ\t3\t1", { { "?", 3, 1 } } },                         // Base64 without its closing "="
        { "AA==\t3\t1", { { "?", 3, 1 } } },                       // first byte zero
        { "QQ==\t3\t99\nQg==\t4\t-5", { { "A", 3, 63 }, { "B", 4, 0 } } },
        { "QQ==\t1\t1\n", { { "A", 1, 1 } } },                     // trailing line feed
        { "QQ==\t1\t1\r\nQg==\t2\t2", { { "A", 1, 1 }, { "B", 2, 2 } } },
        { "QQ==\t1\t1\rQg==\t2\t2", { { "A", 1, 1 }, { "B", 2, 2 } } },
        { "QQ==\t1\t1\n\n\nQg==\t2\t2", { { "A", 1, 1 }, { "B", 2, 2 } } },
        { "QQ==\t\t\t", { { "A", 0, 0 } } },                       // empty numbers read as 0
        { "QQ==\t-9223372036854775805\t5", { { "A", 0x8000000000000003ull, 5 } } },
        { "QQ==\t99999999999999999999\t99999999999999999999", { { "A", 0x7FFFFFFFFFFFFFFFull, 63 } } },
        { "QQ==\t-99999999999999999999\t-99999999999999999999", { { "A", 0x8000000000000000ull, 0 } } },
        { "QQ==\t 12abc\t+7", { { "A", 12, 7 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text).replace ("\t", "<TAB>").replace ("\n", "<LF>").replace ("\r", "<CR>"));
        const auto presets = Ltc::parseRoutingPresets (c.text);
        // The three arrays stay the same length, one entry per kept line; checking sizes first
        // keeps the indexed reads below in range.
        ASSERT_EQ (presets.names.size(), (int) c.presets.size());
        ASSERT_EQ (presets.masks.size(), c.presets.size());
        ASSERT_EQ (presets.inputChannels.size(), c.presets.size());
        for (size_t i = 0; i < c.presets.size(); ++i)
        {
            EXPECT_EQ (presets.names[(int) i], c.presets[i].name);
            EXPECT_EQ (presets.masks[i], c.presets[i].mask);
            EXPECT_EQ (presets.inputChannels[i], c.presets[i].channel);
        }
    }
}

TEST (StatePresetText, WritesWhatItReads)
{
    const juce::StringArray names { juce::String::fromUTF8 ("\xe4\xb8\xbb\xe6\x97\xb6\xe9\x92\x9f"), "Stage B", "?" };
    const std::vector<uint64_t> masks { 0x8000000000000003ull, 12, 0 };
    const std::vector<int> channels { 5, 63, 0 };

    const auto text = Ltc::formatRoutingPresets (names, masks, channels);
    // Names are written as Base64 of their UTF-8 bytes and masks as signed 64-bit decimals, so a
    // mask with bit 63 set is written as a negative number; lines are joined by line feeds with
    // none after the last.
    EXPECT_EQ (text, "5Li75pe26ZKf\t-9223372036854775805\t5\nU3RhZ2UgQg==\t12\t63\nPw==\t0\t0");
    EXPECT_EQ (Ltc::formatRoutingPresets ({}, {}, {}), "");

    const auto back = Ltc::parseRoutingPresets (text);
    EXPECT_EQ (back.names, names);
    EXPECT_EQ (back.masks, masks);
    EXPECT_EQ (back.inputChannels, channels);

    // Bytes that are not valid UTF-8 come back as they went in.
    const auto odd = Ltc::parseRoutingPresets ("/+A=\t1\t1");
    // The name is kept as its raw bytes, so formatting writes back the very Base64 text it was
    // read from.
    ASSERT_EQ (odd.names.size(), 1);
    EXPECT_EQ (Ltc::formatRoutingPresets (odd.names, odd.masks, odd.inputChannels), "/+A=\t1\t1");
}
