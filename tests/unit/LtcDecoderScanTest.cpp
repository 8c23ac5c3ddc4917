// The decoder walks a block in bulk (vector or portable scan for the next
// edge, counters advanced at once between edges). It must leave exactly the
// state the plain per-sample walk leaves, block after block, whatever the
// signal and the block sizes.
#include "engine/LtcDecoder.h"
#include "support/DecoderTestAccess.h"
#include "support/LibltcOracle.h"
#include "support/LtcTestSignal.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
    void append (std::vector<float>& to, const std::vector<float>& from) { to.insert (to.end(), from.begin(), from.end()); }

    // A stream that visits every path: lock, lock lost in silence, off-speed
    // LTC, ringing, noise, a lost sync word, frames that cannot be read whole
    // while locked, level and offset steps, NaN, infinities and denormals.
    std::vector<float> everything (double sampleRate)
    {
        std::vector<float> s;
        LtcTestSignal::Options o;
        o.sampleRate = sampleRate;
        o.frameCount = 140;
        append (s, LtcTestSignal::render (o)); // long enough to become stable
        s.resize (s.size() + 6000, 0.0f);

        o.rateRow = 5;
        o.speed = 1.1;
        o.frameCount = 8;
        o.amplitude = 0.01f;
        append (s, LtcTestSignal::render (o));

        o.rateRow = 0;
        o.speed = 0.9;
        o.amplitude = 0.9f;
        o.editFrame = [] (int i, Ltc::LtcBits& bits) { if (i == 4) bits[70] = 0; };
        auto ringing = LtcTestSignal::render (o);
        LtcTestSignal::ResonantLowPass filter (1.5 * 24.0 * 80.0, 4.0, sampleRate);
        for (auto& x : ringing)
            x = (float) filter (x) + 0.2f;
        append (s, ringing);

        append (s, LtcTestSignal::bandLimitedNoise ((size_t) sampleRate / 2, sampleRate, 500.0, 2500.0, 3));

        // libltc's LTC through a peak at 1.2 x the bit rate, Q 4, in 8 bits:
        // locked, with many frames not read whole.
        Libltc::EncodeOptions lib;
        lib.sampleRate = sampleRate;
        lib.fps = 24000.0 / 1001.0;
        lib.nominalFps = 24;
        lib.frameCount = 30;
        auto peaked = Libltc::encode (lib);
        LtcTestSignal::ResonantLowPass peak (1.2 * lib.fps * 80.0, 4.0, sampleRate);
        for (auto& x : peaked)
            x = (float) peak (x);
        LtcTestSignal::quantiseTo8Bits (peaked, 0.7f);
        append (s, peaked);

        o.rateRow = 2;
        o.speed = 1.0;
        o.editFrame = nullptr;
        auto spoilt = LtcTestSignal::render (o);
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        for (size_t i = 700; i < spoilt.size(); i += 997)
            spoilt[i] = (i / 997) % 3 == 0 ? nan : ((i / 997) % 3 == 1 ? inf : -inf);
        for (size_t i = 3000; i < 3040; ++i)
            spoilt[i] = nan;
        append (s, spoilt);
        s.resize (s.size() + 3000, 1.0e-39f); // denormal "silence"
        append (s, LtcTestSignal::render (o));
        return s;
    }
}

TEST (LtcDecoderScan, BulkWalksLeaveTheStateOfThePerSampleWalk)
{
    using Access = DecoderTestAccess;
    using Scan = Access::Scan;
    const std::vector<int> fixedSizes = { 1, 3, 31, 32, 33, 480, 4096 };

    for (double sampleRate : { 22050.0, 48000.0, 96000.0 })
    {
        const auto signal = everything (sampleRate);
        for (const bool autoDetect : { true, false })
            for (int pattern = 0; pattern <= (int) fixedSizes.size(); ++pattern)
            {
                // The last pattern draws each block size from 1..4096.
                std::mt19937 random ((uint32_t) pattern);
                std::uniform_int_distribution<int> size (1, 4096);
                Ltc::Decoder reference, vector, portable;
                int locks = 0;
                bool wasLocked = false;
                for (size_t pos = 0; pos < signal.size();)
                {
                    const int wanted = pattern < (int) fixedSizes.size() ? fixedSizes[(size_t) pattern] : size (random);
                    const int n = (int) std::min<size_t> ((size_t) wanted, signal.size() - pos);
                    Access::processSamples (reference, signal.data() + pos, n, sampleRate, autoDetect, 2, Scan::perSample);
                    Access::processSamples (vector, signal.data() + pos, n, sampleRate, autoDetect, 2, Scan::bulk);
                    Access::processSamples (portable, signal.data() + pos, n, sampleRate, autoDetect, 2, Scan::bulkPortable);
                    pos += (size_t) n;

                    auto what = [&]
                    {
                        return std::to_string ((int) sampleRate) + " Hz, " + (autoDetect ? "auto" : "fixed")
                             + ", block pattern " + std::to_string (pattern) + ", up to sample " + std::to_string (pos);
                    };
                    ASSERT_EQ (Access::difference (reference, vector), "") << what() << " (vector scan)";
                    ASSERT_EQ (Access::difference (reference, portable), "") << what() << " (portable scan)";
                    locks += reference.isLocked() && ! wasLocked;
                    wasLocked = reference.isLocked();
                }
                EXPECT_GE (locks, autoDetect ? 3 : 2) << "the stream must lock and lose lock repeatedly";
            }
    }
}
