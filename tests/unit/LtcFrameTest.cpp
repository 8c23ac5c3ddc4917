#include "engine/LtcDecoder.h"
#include "engine/LtcFrame.h"
#include "support/DecoderTestAccess.h"
#include "support/LibltcOracle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
    Ltc::LtcBits build (Ltc::Timecode tc, int row)
    {
        Ltc::LtcBits bits;
        bits.fill (7); // every element must be overwritten
        Ltc::buildLtcFrame (tc, Ltc::frameRateRow (row), bits);
        return bits;
    }

    int ones (const Ltc::LtcBits& bits) { return std::accumulate (bits.begin(), bits.end(), 0); }

    // Loads 80 frame bits into a decoder's ring starting at ringPos, as if received.
    Ltc::Timecode decodeBits (const Ltc::LtcBits& bits, int ringPos)
    {
        Ltc::Decoder d;
        DecoderTestAccess::decodeFromRing (d, bits, ringPos);
        return d.decodedTime();
    }

    void writeDigit (Ltc::LtcBits& bits, int first, int width, int value)
    {
        for (int i = 0; i < width; ++i)
            bits[(size_t) (first + i)] = (value >> i) & 1;
    }
}

TEST (LtcFrame, MidnightAt25And30PlacesThePolarityBit)
{
    const auto at25 = build ({ 0, 0, 0, 0, false }, 2);
    EXPECT_EQ (at25[59], 1);
    EXPECT_EQ (at25[27], 0);
    EXPECT_EQ (ones (at25), 14);
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ (at25[64 + k], Ltc::kLtcSyncWord[k]) << "sync bit " << k;

    const auto at30 = build ({ 0, 0, 0, 0, false }, 5);
    EXPECT_EQ (at30[27], 1);
    EXPECT_EQ (at30[59], 0);
}

TEST (LtcFrame, LastDropFrameOfTheDay)
{
    const auto bits = build ({ 23, 59, 59, 29, true }, 3);
    const int expectedData[][2] = {
        { 0, 1 }, { 1, 0 }, { 2, 0 }, { 3, 1 },                 // frames units 9
        { 8, 0 }, { 9, 1 }, { 10, 1 },                           // frames tens 2, drop flag
        { 16, 1 }, { 17, 0 }, { 18, 0 }, { 19, 1 },             // seconds units 9
        { 24, 1 }, { 25, 0 }, { 26, 1 },                         // seconds tens 5
        { 32, 1 }, { 33, 0 }, { 34, 0 }, { 35, 1 },             // minutes units 9
        { 40, 1 }, { 41, 0 }, { 42, 1 },                         // minutes tens 5
        { 48, 1 }, { 49, 1 }, { 50, 0 }, { 51, 0 },             // hours units 3
        { 56, 0 }, { 57, 1 },                                    // hours tens 2
        { 27, 0 }, { 59, 0 },                                    // 15 data ones: no polarity bit
    };
    for (const auto& [bit, value] : expectedData)
        EXPECT_EQ (bits[(size_t) bit], value) << "bit " << bit;
    EXPECT_EQ (ones (bits), 28);
}

// Every frame libltc would send for the same time, bit for bit, and our
// decoder reads each back from any ring position.
TEST (LtcFrame, MatchesLibltcAndDecodesBackAtEveryRate)
{
    const int step = TestSupport::kSanitizerBuild ? 4999 : 97;
    for (int row = 0; row < Ltc::kNumFrameRates; ++row)
    {
        const auto& rate = Ltc::frameRateRow (row);
        const int64_t day = Ltc::framesPerDay (rate);
        for (int64_t f = 0; f < day; f += (f < 2000 ? 1 : step)) // every frame of the first minutes, then a stride
        {
            const auto tc = Ltc::framesToTimecode (f, rate);
            const auto ours = build (tc, row);
            const auto theirs = Libltc::frameBits ({ tc.hours, tc.minutes, tc.seconds, tc.frames, tc.dropFrame }, rate.nominalFps);
            ASSERT_EQ (ours, theirs) << rate.name << " " << Ltc::timecodeToString (tc);
            ASSERT_EQ (ones (ours) % 2, 0);
            ASSERT_EQ (decodeBits (ours, (int) (f % 80)), tc) << rate.name << " " << Ltc::timecodeToString (tc);
        }
    }
}

TEST (LtcFrame, DecodeLimitsOutOfRangeDigitsAndIgnoresFlags)
{
    auto bits = build ({ 12, 34, 56, 7, false }, 2);
    bits[4] = bits[5] = bits[12] = bits[62] = 1; // user bits
    bits[59] ^= 1;                                // wrong polarity
    bits[11] = 1;                                 // colour frame
    EXPECT_EQ (decodeBits (bits, 13), (Ltc::Timecode { 12, 34, 56, 7, false }));

    writeDigit (bits, 8, 2, 3);   // frames 35
    writeDigit (bits, 0, 4, 5);
    writeDigit (bits, 56, 2, 2);  // hours 27
    writeDigit (bits, 48, 4, 7);
    writeDigit (bits, 40, 3, 5);  // minutes tens 5, units 12
    writeDigit (bits, 32, 4, 12);
    writeDigit (bits, 24, 3, 7);  // seconds tens 7, units 15
    writeDigit (bits, 16, 4, 15);
    EXPECT_EQ (decodeBits (bits, 79), (Ltc::Timecode { 23, 59, 59, 29, false }));
}
