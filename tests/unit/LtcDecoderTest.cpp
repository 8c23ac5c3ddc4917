#include "engine/LtcDecoder.h"
#include "support/DecoderTestAccess.h"
#include "support/LtcTestSignal.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double kRate = 48000.0;

    // Feeds samples [from, to) of a signal to the decoder in one call.
    void feed (Ltc::Decoder& d, const std::vector<float>& signal, int64_t from, int64_t to, bool autoDetect, int row)
    {
        d.processSamples (signal.data() + from, (int) (to - from), kRate, autoDetect, row);
    }

    Ltc::Timecode timeOf (int64_t frame, int row) { return Ltc::framesToTimecode (frame, Ltc::frameRateRow (row)); }
}

TEST (LtcDecoder, CleanLtcLocksAtItsSecondSyncWordAndBecomesStableAfterFiveSeconds)
{
    LtcTestSignal::Options o;
    o.firstFrame = 90000; // 01:00:00:00
    o.frameCount = 130;
    const auto signal = LtcTestSignal::render (o);
    Ltc::Decoder d;

    // The first sync word is recognised but cannot lock on its own.
    feed (d, signal, 0, LtcTestSignal::syncSample (o, 0) + 1, true, 2);
    EXPECT_EQ (DecoderTestAccess::lastSyncSample (d), (double) LtcTestSignal::syncSample (o, 0));
    EXPECT_FALSE (d.isLocked());

    // The second, one frame (1920 samples) later, locks and decodes.
    const int64_t second = LtcTestSignal::syncSample (o, 1);
    feed (d, signal, LtcTestSignal::syncSample (o, 0) + 1, second, true, 2);
    EXPECT_FALSE (d.isLocked());
    feed (d, signal, second, second + 1, true, 2);
    EXPECT_TRUE (d.isLocked());
    EXPECT_EQ (d.decodedTime(), timeOf (90001, 2));
    EXPECT_EQ (d.lastFrameEdge().sample, (double) second);
    EXPECT_EQ (d.lastFrameEdge().offset, 0.0);

    // Agreeing frames add up their spacing: 125 of 1920 samples reach 5 s.
    feed (d, signal, second + 1, LtcTestSignal::syncSample (o, 124) + 1, true, 2);
    EXPECT_FALSE (d.isSpeedStable());
    feed (d, signal, LtcTestSignal::syncSample (o, 124) + 1, LtcTestSignal::syncSample (o, 125) + 1, true, 2);
    EXPECT_TRUE (d.isSpeedStable());
    EXPECT_DOUBLE_EQ (DecoderTestAccess::halfBitSamples (d), 12.0);
    EXPECT_EQ (Ltc::snapFpsToIndex (d.measuredFps(), d.decodedTime().dropFrame), 2);
    EXPECT_EQ (d.decodedTime(), timeOf (90125, 2));
}

TEST (LtcDecoder, FixedRateLocksOnlyAtTheChosenSpacing)
{
    struct Case { int signalRow; int fixedRow; bool locks; const char* what; };
    const Case cases[] = {
        { 2, 2, true, "25 read as 25" },
        { 2, 5, false, "25 read as 30: bits decode, spacing 1920 is not 1600" },
        { 3, 5, true, "29.97 read as 30: 0.1 % off" },
        { 5, 4, true, "30 read as 29.97" },
        { 0, 1, true, "23.976 read as 24" },
    };
    for (const auto& c : cases)
    {
        LtcTestSignal::Options o;
        o.rateRow = c.signalRow;
        o.firstFrame = 1234;
        o.frameCount = 8;
        const auto signal = LtcTestSignal::render (o);
        Ltc::Decoder d;

        feed (d, signal, 0, LtcTestSignal::syncSample (o, 0) + 1, false, c.fixedRow);
        EXPECT_FALSE (d.isLocked()) << c.what;
        EXPECT_EQ (d.decodedTime(), timeOf (1234, c.signalRow)) << c.what; // the time follows every sync word
        feed (d, signal, LtcTestSignal::syncSample (o, 0) + 1, (int64_t) signal.size(), false, c.fixedRow);
        EXPECT_EQ (d.isLocked(), c.locks) << c.what;
        EXPECT_EQ (d.decodedTime(), timeOf (1241, c.signalRow)) << c.what;
    }
}

// A fixed rate locks by the table's half bit, yet measures the speed of the
// frames it locks to, as auto-detect does: from the lock on, and more closely
// as frames go by.
TEST (LtcDecoder, FixedRateMeasuresTheSpeedOfTheFramesItLocksTo)
{
    struct Case { int signalRow; double speed; int fixedRow; };
    const Case cases[] = { { 2, 0.992, 2 }, { 2, 1.0, 2 }, { 2, 1.008, 2 }, { 3, 1.0, 5 }, { 5, 0.995, 4 } };
    for (const auto& c : cases)
    {
        LtcTestSignal::Options o;
        o.rateRow = c.signalRow;
        o.speed = c.speed;
        o.frameCount = 60;
        const auto signal = LtcTestSignal::render (o);
        const double fps = Ltc::frameRateRow (c.signalRow).fps * c.speed;
        const auto what = std::to_string (fps) + " fps read as row " + std::to_string (c.fixedRow);

        Ltc::Decoder d;
        feed (d, signal, 0, LtcTestSignal::syncSample (o, 1) + 1, false, c.fixedRow);
        ASSERT_TRUE (d.isLocked()) << what;
        EXPECT_NEAR (d.measuredFps(), fps, fps * 1.0e-3) << what << ": from the frame that locks";
        feed (d, signal, LtcTestSignal::syncSample (o, 1) + 1, (int64_t) signal.size(), false, c.fixedRow);
        EXPECT_TRUE (d.isLocked()) << what;
        EXPECT_NEAR (d.measuredFps(), fps, fps * 2.0e-4) << what;
        EXPECT_DOUBLE_EQ (DecoderTestAccess::halfBitSamples (d), kRate / (Ltc::frameRateRow (c.fixedRow).fps * 160.0)) << what << ": locks by the table's";
    }
}

TEST (LtcDecoder, LockIsLostThreeAndAHalfFramesAfterTheSignalStops)
{
    LtcTestSignal::Options o;
    o.frameCount = 5;
    auto signal = LtcTestSignal::render (o);
    const int64_t lastSync = LtcTestSignal::syncSample (o, 4);
    signal.resize (signal.size() + 8000, 0.0f); // digital silence: no edges at all

    Ltc::Decoder d;
    feed (d, signal, 0, lastSync + 6720, true, 2); // 560 half-bits of 12 samples
    EXPECT_TRUE (d.isLocked());
    feed (d, signal, lastSync + 6720, lastSync + 6721, true, 2);
    EXPECT_FALSE (d.isLocked());
    EXPECT_FALSE (d.isSpeedStable());
    EXPECT_EQ (DecoderTestAccess::lastSyncSample (d), -1.0);
    EXPECT_EQ (d.decodedTime(), timeOf (4, 2)); // the last time stays
}

TEST (LtcDecoder, SetUpClearsLockAndTimeOnRateOrModeChange)
{
    LtcTestSignal::Options o;
    o.firstFrame = 500;
    o.frameCount = 4;
    const auto signal = LtcTestSignal::render (o);
    const int n = (int) signal.size();

    Ltc::Decoder d;
    d.processSamples (signal.data(), n, kRate, true, 2);
    ASSERT_TRUE (d.isLocked());

    d.processSamples (signal.data(), 1, 44100.0, true, 2); // new sample rate
    EXPECT_FALSE (d.isLocked());
    EXPECT_EQ (d.decodedTime(), (Ltc::Timecode { 0, 0, 0, 0, false }));
    EXPECT_DOUBLE_EQ (DecoderTestAccess::halfBitSamples (d), 44100.0 / (25.0 * 160.0));

    d.processSamples (signal.data(), n, kRate, true, 2);
    ASSERT_TRUE (d.isLocked());
    d.processSamples (signal.data(), n, kRate, true, 4); // auto-detect on: the row alone sets nothing up
    EXPECT_TRUE (d.isLocked());
    d.processSamples (signal.data(), 1, kRate, false, 4); // switching auto-detect off does
    EXPECT_FALSE (d.isLocked());
    EXPECT_EQ (DecoderTestAccess::configuredRateIndex (d), 4);
    EXPECT_EQ (DecoderTestAccess::blockStartSample (d), 3.0 * n + 2.0); // block positions run on across set-ups
}

TEST (LtcDecoder, NoSyncWordBeforeEightyBits)
{
    LtcTestSignal::Options o;
    o.frameCount = 1;
    const auto frame = LtcTestSignal::render (o);
    // Only the last 30 bits of a frame: the sync word is there, a frame's worth of bits is not.
    const auto tailStart = (int64_t) (50 * LtcTestSignal::samplesPerBit (o));
    const std::vector<float> tail (frame.begin() + tailStart, frame.end());
    Ltc::Decoder d;
    d.processSamples (tail.data(), (int) tail.size(), kRate, true, 2);
    EXPECT_EQ (DecoderTestAccess::lastSyncSample (d), -1.0);
    EXPECT_FALSE (d.isLocked());
}

TEST (LtcDecoder, SpeedChangeOfTwoPercentReplacesTheEstimateAndKeepsTheFrame)
{
    LtcTestSignal::Options normal;
    normal.frameCount = 130;
    auto signal = LtcTestSignal::render (normal);

    LtcTestSignal::Options fast = normal;
    fast.speed = 1.02;
    fast.firstFrame = 130;
    fast.frameCount = 3;
    const auto faster = LtcTestSignal::render (fast);
    const auto joint = (int64_t) signal.size();
    signal.insert (signal.end(), faster.begin(), faster.end());

    Ltc::Decoder d;
    feed (d, signal, 0, joint, true, 2);
    ASSERT_TRUE (d.isSpeedStable());
    feed (d, signal, joint, joint + LtcTestSignal::syncSample (fast, 0) + 1, true, 2);
    EXPECT_TRUE (d.isLocked());
    EXPECT_FALSE (d.isSpeedStable());
    EXPECT_EQ (d.decodedTime(), timeOf (130, 2));
    EXPECT_NEAR (DecoderTestAccess::halfBitSamples (d), 12.0 / 1.02, 0.02); // the new spacing, not a blend
}

// A sync word lost to a dropout makes one spacing of two frames. It must not
// count as a frame at half the speed (which lies beyond the slowest rate and
// would snap to 23.976): the estimate and its stability stay, the next frame
// is still taken.
TEST (LtcDecoder, LostSyncWordKeepsSpeedEstimate)
{
    LtcTestSignal::Options o;
    o.rateRow = 5; // 30 fps: two frames are 3200 samples, 320 half-bits of 10
    o.frameCount = 170;
    o.editFrame = [] (int i, Ltc::LtcBits& bits) { if (i == 160) bits[78] = 1; };
    const auto signal = LtcTestSignal::render (o);

    Ltc::Decoder d;
    feed (d, signal, 0, LtcTestSignal::syncSample (o, 159) + 1, true, 2);
    ASSERT_TRUE (d.isLocked());
    ASSERT_TRUE (d.isSpeedStable());
    const double estimate = DecoderTestAccess::halfBitSamples (d);

    feed (d, signal, LtcTestSignal::syncSample (o, 159) + 1, LtcTestSignal::syncSample (o, 161) + 1, true, 2);
    EXPECT_TRUE (d.isLocked());
    EXPECT_TRUE (d.isSpeedStable());
    EXPECT_EQ (DecoderTestAccess::halfBitSamples (d), estimate);
    EXPECT_EQ (d.decodedTime(), timeOf (161, 5));
    EXPECT_EQ (Ltc::snapFpsToIndex (d.measuredFps(), false), 5);
    EXPECT_EQ (d.lastFrameEdge().sample, (double) LtcTestSignal::syncSample (o, 161));
}

// What noise cannot fake: sync words exactly one frame apart in time, but
// with 81 bits between them instead of 80. Neither mode may lock on them.
TEST (LtcDecoder, SyncWordsOneFrameApartLockOnlyWithAWholeFrameOfBits)
{
    for (const bool autoDetect : { true, false })
        for (const int bitsPerFrame : { 79, 80, 81 })
        {
            const double frameSamples = 1920.0;
            LtcTestSignal::BiphaseWriter writer;
            for (int frame = 0; frame < 6; ++frame)
            {
                Ltc::LtcBits bits;
                Ltc::buildLtcFrame (timeOf (frame, 2), Ltc::frameRateRow (2), bits);
                std::vector<int> stream (bits.begin(), bits.end());
                if (bitsPerFrame > 80)
                    stream.insert (stream.begin() + 4, 0); // one more bit among the user bits
                else if (bitsPerFrame < 80)
                    stream.erase (stream.begin() + 4);
                writer.write (stream, frameSamples / bitsPerFrame);
            }

            Ltc::Decoder d;
            d.processSamples (writer.out.data(), (int) writer.out.size(), kRate, autoDetect, 2);
            const bool wholeFrames = bitsPerFrame == 80;
            EXPECT_GE (DecoderTestAccess::lastSyncSample (d), 5 * frameSamples) << bitsPerFrame << " bits: sync words were seen";
            EXPECT_EQ (d.isLocked(), wholeFrames) << bitsPerFrame << " bits, " << (autoDetect ? "auto" : "fixed");
        }
}

// Noise in LTC's own band (its fundamental and first harmonics) now and then
// forms a sync word (less often since edges need hysteresis and a long
// interval where a 1 should end reads as a 0, and hours of it show pairs a
// plausible frame apart); none of that may lock, in either mode.
TEST (LtcDecoder, MinuteOfBandLimitedNoiseNeverLocks)
{
    const auto noise = LtcTestSignal::bandLimitedNoise ((size_t) (60 * kRate), kRate, 1000.0, 6000.0, 11);

    for (const bool autoDetect : { true, false })
    {
        Ltc::Decoder d;
        int syncWords = 0;
        double previousSync = -1.0;
        constexpr int block = 64; // shorter than any two sync words can be apart
        for (size_t pos = 0; pos < noise.size(); pos += block)
        {
            const int n = (int) std::min<size_t> (block, noise.size() - pos);
            d.processSamples (noise.data() + pos, n, kRate, autoDetect, 2);
            ASSERT_FALSE (d.isLocked()) << (autoDetect ? "auto" : "fixed 25") << " locked at sample " << pos;

            if (DecoderTestAccess::lastSyncSample (d) != previousSync)
            {
                ++syncWords;
                previousSync = DecoderTestAccess::lastSyncSample (d);
            }
        }
        EXPECT_GT (syncWords, 10) << "the noise must exercise the sync-word check";
        if (autoDetect)
        {
            EXPECT_EQ (d.decodedTime(), (Ltc::Timecode { 0, 0, 0, 0, false })) << "no sync word was taken";
        }
    }
}
