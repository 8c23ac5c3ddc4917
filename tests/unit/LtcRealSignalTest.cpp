// LTC as it arrives from outside: through ringing analogue chains and cheap
// recorders, with noise, at any level, polarity and DC offset, and off speed.
// Some of it comes from libltc, an independent encoder.
#include "engine/LtcDecoder.h"
#include "support/DecoderTestAccess.h"
#include "support/LibltcOracle.h"
#include "support/LtcTestSignal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
    struct Reading
    {
        int right = 0;
        int wrong = 0;
        int firstRight = -1; // frame index of the first frame read right
        int lastIndex = -1;
        int lockedNotSent = 0; // blocks ending locked on a time not yet sent, or one going back
    };

    // Feeds the audio in blocks and judges every accepted sync word by where
    // it ends: the frame ending nearest it must carry the label sent there.
    Reading readFrames (const std::vector<float>& audio, double sampleRate, double framesPerSecond, int row,
                        int64_t firstFrame, bool autoDetect, int fixedRow, int block = 64)
    {
        const auto& rate = Ltc::frameRateRow (row);
        const double samplesPerFrame = sampleRate / framesPerSecond;
        Ltc::Decoder d;
        Reading r;
        int64_t published = -1;
        double lastEnd = -1.0;
        for (size_t pos = 0; pos < audio.size(); pos += (size_t) block)
        {
            d.processSamples (audio.data() + pos, (int) std::min<size_t> ((size_t) block, audio.size() - pos), sampleRate,
                              autoDetect, fixedRow);
            if (d.isLocked())
            {
                // What is published while locked: a time of a frame already
                // sent (its end is at or before this block's end), never earlier
                // than the one published before.
                const auto& t = d.decodedTime();
                const auto n = Ltc::timecodeToFrames (t.hours, t.minutes, t.seconds, t.frames, rate) - firstFrame;
                const auto sent = (int64_t) std::floor ((DecoderTestAccess::blockStartSample (d) + 0.5 * samplesPerFrame) / samplesPerFrame);
                if (n < 0 || n >= sent || n < published)
                    ++r.lockedNotSent;
                published = n;
            }
            // A new frame end: a frame taken (its end may lie in an earlier
            // block when the edges were found again after a fall in level).
            const auto edge = d.lastFrameEdge();
            if (edge.sample == lastEnd)
                continue;
            lastEnd = edge.sample;
            const auto index = (int) std::llround (edge.sample / samplesPerFrame) - 1;
            if (d.decodedTime() == Ltc::framesToTimecode (firstFrame + index, rate))
            {
                ++r.right;
                if (r.firstRight < 0)
                    r.firstRight = index;
            }
            else
                ++r.wrong;
            r.lastIndex = index;
        }
        return r;
    }
}

// libltc's LTC through a resonant low-pass (a peak past the bit rate, as tape
// heads and long cables have) and an 8-bit recorder. With Q 4 the signal rings
// across zero after every edge: about twice as many zero crossings as
// transitions, as in a real capture the sign test read nothing of. Every frame
// after the lock must read right.
// With the peak closer to the bit rate (1.2 x, Q 4) runs of 1s build up to
// about three times the level of 0s and ring into the next bits: many frames
// cannot be read whole any more, and the decoder misread them while locked.
// Those frames now keep the previous time: whatever is published while locked
// is a time already sent, in order, and never a misread one. minRight is what
// the decoder reads of them today, so that reading fewer shows. (A lock that
// takes no frame for three and a half frame periods now ends, where sync
// words of frames not read whole used to hold it with a time a second old:
// a frame read whole after such a stretch no longer counts unless the frame
// before it was read too, which cost up to 4 of these frames. And at 48 kHz
// and 24 fps the ringing now and then swings less than the hysteresis band
// over a window of 0s, which brings the thresholds down as a fall in level
// would: one frame fewer.)
TEST (LtcRealSignal, RingingEightBitCaptureReadsEveryFrameAfterLock)
{
    struct Case { double sampleRate; int row; double cornerPerBitRate; double q; bool ringsAcrossZero; int minRight; };
    std::vector<Case> cases = {
        { 22050.0, 0, 1.3, 3.0, false, -1 }, { 22050.0, 1, 1.3, 3.0, false, -1 }, { 22050.0, 2, 1.3, 3.0, false, -1 },
        { 22050.0, 3, 1.3, 3.0, false, -1 }, { 22050.0, 4, 1.3, 3.0, false, -1 }, { 22050.0, 5, 1.3, 3.0, false, -1 },
        { 22050.0, 0, 1.5, 4.0, true, -1 }, { 22050.0, 1, 1.5, 4.0, true, -1 }, { 22050.0, 2, 1.5, 4.0, true, -1 },
        // Read in part (minRight of 98 frames after the lock):
        { 22050.0, 3, 1.5, 4.0, true, 71 }, { 22050.0, 4, 1.5, 4.0, true, 73 }, { 22050.0, 5, 1.5, 4.0, true, 85 },
    };
    for (double sampleRate : { 44100.0, 48000.0 })
        for (int row = 0; row < Ltc::kNumFrameRates; ++row)
            cases.push_back ({ sampleRate, row, 1.5, 4.0, true, -1 });
    const int minRightAtCorner12[3][Ltc::kNumFrameRates] = {
        { 7, 10, 4, 8, 8, 3 },     // 22050 Hz
        { 7, 12, 9, 15, 10, 3 },   // 44100 Hz
        { 10, 5, 98, 26, 25, 0 },  // 48000 Hz (30 fps never locks)
    };
    int rateIndex = 0;
    for (double sampleRate : { 22050.0, 44100.0, 48000.0 })
    {
        for (int row = 0; row < Ltc::kNumFrameRates; ++row)
            cases.push_back ({ sampleRate, row, 1.2, 4.0, false, minRightAtCorner12[rateIndex][row] });
        ++rateIndex;
    }

    for (const auto& c : cases)
    {
        const bool everyFrame = c.minRight < 0;
        const int frames = everyFrame ? 60 : 99;
        const auto& rate = Ltc::frameRateRow (c.row);
        const int64_t first = Ltc::timecodeToFrames (10, 59, 59, rate.nominalFps - 20, rate);
        auto audio = LtcTestSignal::libltcFrames (c.sampleRate, c.row, first, frames);
        LtcTestSignal::ResonantLowPass filter (c.cornerPerBitRate * rate.fps * Ltc::kLtcFrameBits, c.q, c.sampleRate);
        for (auto& s : audio)
            s = (float) filter (s);
        LtcTestSignal::quantiseTo8Bits (audio, 0.7f);

        const auto what = std::to_string ((int) c.sampleRate) + " Hz, " + rate.name.toStdString() + ", corner "
                        + std::to_string (c.cornerPerBitRate) + " x bit rate, Q " + std::to_string (c.q);
        if (c.ringsAcrossZero)
        {
            ASSERT_GT (LtcTestSignal::zeroCrossings (audio), 190 * frames) << what << ": the fixture must ring";
        }

        for (const bool autoDetect : { true, false })
        {
            const auto how = what + (autoDetect ? ", auto" : ", fixed");
            const auto r = readFrames (audio, c.sampleRate, rate.fps, c.row, first, autoDetect, c.row);
            EXPECT_EQ (r.wrong, 0) << how;
            EXPECT_EQ (r.lockedNotSent, 0) << how;
            if (everyFrame)
            {
                EXPECT_EQ (r.firstRight, 1) << how << ": locks at the second frame";
                EXPECT_EQ (r.right, frames - 1) << how;
            }
            else
                EXPECT_GE (r.right, c.minRight) << how;
        }
    }
}

// LTC low-passed at 4 kHz, so its edges are slow, with white noise of
// sigma 0.05 on its 0.5 amplitude, at 96 kHz: the sign test read about a
// quarter of these frames wrong while locked. Now none may be wrong.
TEST (LtcRealSignal, NoisySlowEdgesPublishNoWrongTime)
{
    constexpr double kRate = 96000.0;
    constexpr int kFrames = 150;
    const auto clean = LtcTestSignal::libltcFrames (kRate, 2, 90000, kFrames, 20.0 * std::log10 (0.5));
    const float smoothing = (float) (1.0 - std::exp (-2.0 * M_PI * 4000.0 / kRate));

    for (uint32_t seed : { 1u, 2u, 3u, 4u })
    {
        std::mt19937 random (seed);
        std::normal_distribution<float> noise (0.0f, 0.05f);
        std::vector<float> audio (clean.size());
        float lowPassed = 0.0f;
        for (size_t i = 0; i < clean.size(); ++i)
            audio[i] = (lowPassed += smoothing * (clean[i] - lowPassed)) + noise (random);

        for (const bool autoDetect : { true, false })
        {
            const auto r = readFrames (audio, kRate, 25.0, 2, 90000, autoDetect, 2);
            EXPECT_EQ (r.wrong, 0) << "seed " << seed;
            EXPECT_EQ (r.lockedNotSent, 0) << "seed " << seed;
            EXPECT_GE (r.right, kFrames - 3) << "seed " << seed << (autoDetect ? ", auto" : ", fixed");
        }
    }
}

// What the sign test read, the hysteresis reads too: clean LTC from -30 to
// 0 dBFS, either polarity, with a DC offset of up to 0.45 of its amplitude,
// ours (ideal edges) and libltc's (filtered edges), at every rate. Our ideal
// square wave still completes each sync word on the very sample it did.
TEST (LtcRealSignal, CleanLtcAtAnyLevelPolarityAndOffsetReadsEveryFrame)
{
    constexpr int kFrames = 12;
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (int row = 0; row < Ltc::kNumFrameRates; ++row)
            for (double dbfs : { -30.0, -12.0, 0.0 })
                for (double offset : { -0.45, 0.0, 0.45 })
                    for (const bool invert : { false, true })
                        for (const bool ours : { true, false })
                        {
                            const auto& rate = Ltc::frameRateRow (row);
                            const float amplitude = (float) std::pow (10.0, dbfs / 20.0);
                            LtcTestSignal::Options o;
                            o.sampleRate = sampleRate;
                            o.rateRow = row;
                            o.firstFrame = 4321;
                            o.frameCount = kFrames;
                            o.amplitude = 1.0f;
                            auto audio = ours ? LtcTestSignal::render (o) : LtcTestSignal::libltcFrames (sampleRate, row, o.firstFrame, kFrames, 0.0);
                            for (auto& s : audio)
                                s = (invert ? -s : s) * amplitude + (float) offset * amplitude;

                            const auto what = std::to_string ((int) sampleRate) + " Hz, " + rate.name.toStdString() + ", "
                                            + std::to_string (dbfs) + " dBFS, offset " + std::to_string (offset)
                                            + (invert ? ", inverted" : "") + (ours ? ", ideal edges" : ", libltc");
                            const auto r = readFrames (audio, sampleRate, rate.fps, row, o.firstFrame, true, row);
                            EXPECT_EQ (r.wrong, 0) << what;
                            EXPECT_EQ (r.right, kFrames - 1) << what;

                            if (ours)
                            {
                                Ltc::Decoder d;
                                d.processSamples (audio.data(), (int) audio.size(), sampleRate, true, row);
                                EXPECT_EQ (d.lastFrameEdge().sample, (double) LtcTestSignal::syncSample (o, kFrames - 1)) << what;
                            }
                        }
}

// Tape off speed: every frame of LTC running up to 10 % fast or slow, at every
// rate, reads after the lock with auto-detect.
TEST (LtcRealSignal, VarispeedReadsEveryFrameAfterLock)
{
    constexpr int kFrames = 20;
    for (double sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
        for (int row = 0; row < Ltc::kNumFrameRates; ++row)
            for (double speed : { 0.90, 0.95, 0.98, 1.02, 1.05, 1.10 })
                for (const bool ours : { true, false })
                {
                    const auto& rate = Ltc::frameRateRow (row);
                    LtcTestSignal::Options o;
                    o.sampleRate = sampleRate;
                    o.rateRow = row;
                    o.speed = speed;
                    o.firstFrame = 777;
                    o.frameCount = kFrames;
                    // libltc runs off speed when told the sample rate is off by the inverse.
                    const auto audio = ours ? LtcTestSignal::render (o) : LtcTestSignal::libltcFrames (sampleRate / speed, row, o.firstFrame, kFrames);

                    const auto what = std::to_string ((int) sampleRate) + " Hz, " + rate.name.toStdString() + " x "
                                    + std::to_string (speed) + (ours ? ", ideal edges" : ", libltc");
                    for (const int startRow : { 0, 5 }) // the starting estimate, far either way
                    {
                        const auto r = readFrames (audio, sampleRate, rate.fps * speed, row, o.firstFrame, true, startRow);
                        EXPECT_EQ (r.wrong, 0) << what;
                        EXPECT_EQ (r.right, kFrames - 1) << what << ", starting from row " << startRow;
                    }
                }
}

// While locked, a frame read whole at a spacing that disagrees with the
// estimate is a change of speed: the estimate follows it and the speed is no
// longer stable, however far it moved.
TEST (LtcRealSignal, SpeedChangeWhileLockedEndsStability)
{
    struct Case { int steadyRow; double newFps; const char* what; };
    const Case cases[] = {
        { 5, 30.0 * 1.02, "2 % fast" },
        { 5, 30.0 * 0.98, "2 % slow" },
        { 1, 21.5, "24 down to 21.5 fps, beyond the slowest rate" },
    };
    for (const auto& c : cases)
    {
        LtcTestSignal::Options steady;
        steady.rateRow = c.steadyRow;
        steady.frameCount = 160;
        auto signal = LtcTestSignal::render (steady);
        const auto joint = (int64_t) signal.size();

        LtcTestSignal::Options changed = steady;
        changed.speed = c.newFps / Ltc::frameRateRow (c.steadyRow).fps;
        changed.firstFrame = 160;
        changed.frameCount = 3;
        const auto after = LtcTestSignal::render (changed);
        signal.insert (signal.end(), after.begin(), after.end());

        Ltc::Decoder d;
        d.processSamples (signal.data(), (int) joint, 48000.0, true, 2);
        ASSERT_TRUE (d.isSpeedStable()) << c.what;
        const double estimate = DecoderTestAccess::halfBitSamples (d);

        const auto firstNew = joint + LtcTestSignal::syncSample (changed, 0) + 1;
        d.processSamples (signal.data() + joint, (int) (firstNew - joint), 48000.0, true, 2);
        EXPECT_TRUE (d.isLocked()) << c.what;
        EXPECT_FALSE (d.isSpeedStable()) << c.what;
        EXPECT_NE (DecoderTestAccess::halfBitSamples (d), estimate) << c.what;
        EXPECT_NEAR (d.measuredFps(), std::max (c.newFps, 23.976 * 0.9), 0.2) << c.what;
    }
}
