// An hour of noise at each sample rate, as a sound card delivers it with no
// LTC connected, white and pink. (Noise band-passed into LTC's own band is
// in the decoder's tests, a minute of it.) Now and then
// noise forms a sync word, and now and then two of them lie a plausible frame
// apart; neither auto-detect nor a fixed rate may ever lock on it.
#include "engine/LtcDecoder.h"
#include "support/DecoderTestAccess.h"
#include "support/TestSupport.h"
#include "support/LtcTestSignal.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
    // Noise cheap enough for hours of it: one 64-bit draw gives four 16-bit
    // uniforms whose sum is close to Gaussian (unit variance).
    struct FastNoise
    {
        uint64_t state;

        float next() noexcept
        {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            const uint64_t r = state * 0x2545F4914F6CDD1DULL;
            const auto sum = (float) ((r & 0xFFFF) + ((r >> 16) & 0xFFFF) + ((r >> 32) & 0xFFFF) + (r >> 48));
            return (sum - 2.0f * 65535.0f) * (1.0f / 37837.0f); // 65536 * sqrt (4 / 12)
        }
    };

    enum class Colour { white, pink };

    // The sound card's anti-alias low-pass: two poles, Butterworth, in float for speed.
    struct AntiAlias
    {
        float b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        explicit AntiAlias (double sampleRate)
        {
            const LtcTestSignal::ResonantLowPass design (std::min (20000.0, 0.45 * sampleRate), 0.7071, sampleRate);
            b0 = (float) design.b0; b1 = (float) design.b1; b2 = (float) design.b2;
            a1 = (float) design.a1; a2 = (float) design.a2;
        }

        float operator() (float x) noexcept
        {
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            return y;
        }
    };

    struct NoiseSource
    {
        Colour colour;
        FastNoise random;
        AntiAlias antiAlias;
        float p0 = 0, p1 = 0, p2 = 0; // pink: three poles spread over the band

        NoiseSource (Colour c, double sampleRate, uint64_t seed) : colour (c), random { seed }, antiAlias (sampleRate) {}

        void fill (float* out, int n) noexcept
        {
            for (int i = 0; i < n; ++i)
            {
                float x = random.next();
                if (colour == Colour::pink)
                {
                    p0 = 0.99765f * p0 + x * 0.0990460f;
                    p1 = 0.96300f * p1 + x * 0.2965164f;
                    p2 = 0.57000f * p2 + x * 1.0526913f;
                    x = 0.25f * (p0 + p1 + p2 + x * 0.1848f);
                }
                out[i] = 0.3f * antiAlias (x);
            }
        }
    };

    const char* nameOf (Colour c) { return c == Colour::white ? "white" : "pink"; }
}

class LtcNoiseHour : public ::testing::TestWithParam<double>
{
};

TEST_P (LtcNoiseHour, NeverLocksInAutoOrFixedMode)
{
    const double sampleRate = GetParam();
    // The sanitizer tree checks memory, not breadth: a minute there.
    const double seconds = TestSupport::kSanitizerBuild ? 60.0 : 3600.0;
    const auto total = (int64_t) (seconds * sampleRate);
    constexpr int kBlock = 512;

    struct Case { Colour colour; int fixedRow; };
    for (const auto& c : { Case { Colour::white, 5 }, Case { Colour::pink, 0 } })
    {
        NoiseSource noise (c.colour, sampleRate, 0x9E3779B97F4A7C15ULL + (uint64_t) c.colour);
        Ltc::Decoder autoDetect, fixed;
        std::vector<float> block (kBlock);
        int64_t syncWords = 0, frameSpacedPairs = 0;
        double previousSync = -1.0;

        for (int64_t pos = 0; pos < total; pos += kBlock)
        {
            noise.fill (block.data(), kBlock);
            autoDetect.processSamples (block.data(), kBlock, sampleRate, true, 2);
            fixed.processSamples (block.data(), kBlock, sampleRate, false, c.fixedRow);
            if (autoDetect.isLocked() || fixed.isLocked())
                FAIL() << nameOf (c.colour) << " noise at " << sampleRate << " Hz locked " << (autoDetect.isLocked() ? "auto-detect" : "a fixed rate")
                       << " after " << (double) pos / sampleRate << " s";
            const double sync = DecoderTestAccess::lastSyncSample (autoDetect);
            if (sync != previousSync && sync >= 0.0)
            {
                ++syncWords;
                const double spacing = (sync - previousSync) / 160.0;
                frameSpacedPairs += previousSync >= 0.0 && spacing >= DecoderTestAccess::minHalfBitSamples (autoDetect) * 0.99
                                 && spacing <= DecoderTestAccess::maxHalfBitSamples (autoDetect) * 1.01;
            }
            previousSync = sync;
        }
        std::printf ("%s noise, %.0f Hz, %.0f s: about %lld sync words, %lld a plausible frame after the previous, no lock\n",
                     nameOf (c.colour), sampleRate, seconds, (long long) syncWords, (long long) frameSpacedPairs);
        EXPECT_EQ (autoDetect.decodedTime(), (Ltc::Timecode { 0, 0, 0, 0, false })) << "no sync word was taken";
        if (c.colour == Colour::white) // pink noise, its energy mostly below LTC's band, forms far fewer
        {
            EXPECT_GT (syncWords, (int64_t) (seconds / 60.0)) << "the noise must exercise the sync-word check";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, LtcNoiseHour, ::testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const auto& test) { return std::to_string ((int) test.param) + "Hz"; });
