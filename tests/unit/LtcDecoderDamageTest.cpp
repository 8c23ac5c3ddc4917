// LTC damaged on its way while the decoder is locked: a burst of hiss where
// the signal drops out, a click inside a sync word, a step in level. libltc,
// an independent decoder, reads the same audio: every frame it reads that the
// damage did not touch, ours must take, without losing the lock or the speed.
#include "engine/LtcDecoder.h"
#include "support/DecoderTestAccess.h"
#include "support/LtcTestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace
{
    constexpr double kRate = 48000.0;

    struct Watch
    {
        std::vector<int64_t> taken; // absolute frame numbers of the frames taken, in order
        bool lockLost = false;      // after the first lock
        bool stableLost = false;    // after the speed first became stable
        double fpsBefore = 0.0;     // measured speed at the sample `from`
        double fpsLeastSince = 1.0e9, fpsMostSince = 0.0; // measured speed while locked from then on
        int syncWordsWithin = 0;    // sync words recognised in [from, to)
    };

    // Feeds the audio in blocks and notes each frame taken (a new frame end),
    // the lock, the stability, and the speed from sample `from` on.
    Watch watch (const std::vector<float>& audio, int row, bool autoDetect, int64_t from = 0, int64_t to = 0,
                 double sampleRate = kRate)
    {
        const auto& rate = Ltc::frameRateRow (row);
        Ltc::Decoder d;
        Watch w;
        bool wasLocked = false, wasStable = false;
        double lastEnd = -1.0, lastSync = -1.0;
        constexpr int block = 64;
        for (size_t pos = 0; pos < audio.size(); pos += block)
        {
            if ((int64_t) pos <= from && from < (int64_t) pos + block)
                w.fpsBefore = d.measuredFps();
            d.processSamples (audio.data() + pos, (int) std::min<size_t> (block, audio.size() - pos), sampleRate, autoDetect, row);
            const auto edge = d.lastFrameEdge();
            if (edge.sample != lastEnd && edge.exists())
            {
                lastEnd = edge.sample;
                const auto& t = d.decodedTime();
                w.taken.push_back (Ltc::timecodeToFrames (t.hours, t.minutes, t.seconds, t.frames, rate));
            }
            const double sync = DecoderTestAccess::lastSyncSample (d);
            if (sync != lastSync && sync >= (double) from && sync < (double) to)
                ++w.syncWordsWithin;
            lastSync = sync;
            w.lockLost |= wasLocked && ! d.isLocked();
            w.stableLost |= wasStable && ! d.isSpeedStable();
            wasLocked |= d.isLocked();
            wasStable |= d.isSpeedStable();
            if (d.isLocked() && (int64_t) pos > from)
            {
                w.fpsLeastSince = std::min (w.fpsLeastSince, d.measuredFps());
                w.fpsMostSince = std::max (w.fpsMostSince, d.measuredFps());
            }
        }
        return w;
    }

    // Frames sent (first .. first + count - 1) that libltc reads and that were
    // not taken, leaving out those the damage falls in (spoiltFrom..spoiltTo)
    // and the first frame (a lock needs a frame before). libltc misreads
    // some damaged frames as times never sent: those are no frames to take.
    std::string missed (const std::vector<int64_t>& libltc, const std::vector<int64_t>& taken, int64_t first, int count,
                        int64_t spoiltFrom, int64_t spoiltTo)
    {
        std::string out;
        for (const auto n : libltc)
            if (n > first && n < first + count && (n < spoiltFrom || n > spoiltTo)
                && std::find (taken.begin(), taken.end(), n) == taken.end())
                out += " " + std::to_string (n - first);
        return out;
    }

    // Taken frames are frames sent, in order: never a misread time.
    bool inOrderFrom (const std::vector<int64_t>& taken, int64_t first, int count)
    {
        for (size_t i = 0; i < taken.size(); ++i)
            if (taken[i] < first || taken[i] >= first + count || (i > 0 && taken[i] <= taken[i - 1]))
                return false;
        return true;
    }
}

// Hiss of sigma 0.002 in place of the signal for 0.7 of a frame, at 29.97 DF,
// after six seconds of steady frames. Once the thresholds have fallen to the
// hiss, the hiss makes edges, and now and then a sync word. With seeds 103,
// 725, 1053 and 1139 it did so before these mends: the spacing from the last
// frame replaced the speed estimate (10.01 half-bit samples became up to
// 13.4), which ended "stable", and with a fixed rate ended the lock; with 103
// the lock then ended on the frames read at that speed, and three frames
// libltc reads were lost. The mends change which hiss forms a sync word (a
// long interval where a 1 should end reads as a 0; the thresholds fall to
// the hiss at once): with seeds 1417, 4 and 25 it forms one now.
TEST (LtcDecoderDamage, HissBurstWhileLockedChangesNeitherSpeedNorLock)
{
    constexpr int row = 3;
    constexpr int kFrames = 200;
    const int64_t first = Ltc::timecodeToFrames (10, 0, 40, 0, Ltc::frameRateRow (row));
    const double samplesPerFrame = kRate / Ltc::frameRateRow (row).fps;
    const auto clean = LtcTestSignal::libltcFrames (kRate, row, first, kFrames, -3.0);

    struct Case { double startInFrame; uint32_t seed; };
    int withSyncWord = 0;
    for (const auto& c : { Case { 0.6, 103 }, Case { 0.6, 725 }, Case { 0.0, 1053 }, Case { 0.6, 1139 },
                           Case { 0.0, 1417 }, Case { 0.6, 4 }, Case { 0.6, 25 } })
    {
        auto audio = clean;
        const auto start = (int64_t) ((180.0 + c.startInFrame) * samplesPerFrame);
        const auto end = start + (int64_t) (0.7 * samplesPerFrame);
        std::mt19937 random (c.seed);
        std::normal_distribution<float> hiss (0.0f, 0.002f);
        for (auto i = start; i < end; ++i)
            audio[(size_t) i] = hiss (random);
        const auto libltc = LtcTestSignal::framesLibltcReads (audio, kRate, row);
        const auto spoiltTo = first + 180 + (int64_t) std::floor (c.startInFrame + 0.7); // the frame the hiss ends in

        for (const bool autoDetect : { true, false })
        {
            const auto what = "hiss from frame " + std::to_string (180.0 + c.startInFrame) + ", seed "
                            + std::to_string (c.seed) + (autoDetect ? ", auto" : ", fixed");
            const auto w = watch (audio, row, autoDetect, start, end);
            withSyncWord += w.syncWordsWithin > 0;
            EXPECT_FALSE (w.lockLost) << what;
            EXPECT_EQ (missed (libltc, w.taken, first, kFrames, first + 180, spoiltTo), "") << what << ": frames libltc reads";
            EXPECT_TRUE (inOrderFrom (w.taken, first, kFrames)) << what;
            // The speed measured before the burst, to within its smoothing.
            EXPECT_NEAR (w.fpsLeastSince, w.fpsBefore, 0.01) << what;
            EXPECT_NEAR (w.fpsMostSince, w.fpsBefore, 0.01) << what;
            if (autoDetect)
            {
                EXPECT_FALSE (w.stableLost) << what;
            }
        }
    }
    EXPECT_GE (withSyncWord, 4) << "the hiss must form sync words";
}

// A 2-sample click (two samples inverted, or at full scale either way) at
// every other sample of the last 16 bits of a frame, its sync word, at 29.97
// DF. The frame the click falls in may be lost; the next, untouched one
// must not be: it was refused because the click added bits since the last
// sync word recognised (at samples 6209-6210, 01:00:00;04 was lost), or
// because the bits were read half a bit out of step into its first bit.
TEST (LtcDecoderDamage, ClickInASyncWordLosesNoOtherFrame)
{
    constexpr int row = 3;
    constexpr int kFrames = 12;
    const int64_t first = Ltc::timecodeToFrames (1, 0, 0, 0, Ltc::frameRateRow (row));
    const double samplesPerFrame = kRate / Ltc::frameRateRow (row).fps;
    const auto clean = LtcTestSignal::libltcFrames (kRate, row, first, kFrames, -3.0);
    const auto syncStart = (int64_t) std::floor (4.0 * samplesPerFrame) - 319; // frame 3's last 16 bits

    int spoilt = 0;
    for (int kind = 0; kind < 3; ++kind)
        for (int64_t at = syncStart; at < syncStart + 320; at += 2)
        {
            auto audio = clean;
            for (auto i = at; i < at + 2; ++i)
                audio[(size_t) i] = kind == 0 ? -audio[(size_t) i] : (kind == 1 ? 1.0f : -1.0f);
            const auto libltc = LtcTestSignal::framesLibltcReads (audio, kRate, row);

            for (const bool autoDetect : { true, false })
            {
                const auto what = std::string (kind == 0 ? "inverted" : (kind == 1 ? "+1" : "-1")) + " at samples "
                                + std::to_string (at) + "-" + std::to_string (at + 1) + (autoDetect ? ", auto" : ", fixed");
                const auto w = watch (audio, row, autoDetect);
                EXPECT_EQ (missed (libltc, w.taken, first, kFrames, first + 3, first + 3), "") << what;
                EXPECT_TRUE (inOrderFrom (w.taken, first, kFrames)) << what;
                EXPECT_FALSE (w.lockLost) << what;
                spoilt += std::find (libltc.begin(), libltc.end(), first + 3) == libltc.end();
            }
        }
    EXPECT_GT (spoilt, 0) << "some clicks must spoil their own frame";
}

// A step in level of 20 or 40 dB, down or up, at 16 places in a frame of
// 25 fps LTC at full scale (or 20 or 40 dB under it, stepping up). The
// thresholds sat at the old level until the peaks decayed (a time constant of
// 3 ms), so the edges of a quieter signal went unseen: a drop of 20 dB lost
// the frame it fell in, one of 40 dB that frame and the next, while libltc
// read both. A window whose swing cannot pass both thresholds now brings them
// down at once, and the samples since the last edge are walked again.
TEST (LtcDecoderDamage, LevelStepInAFrameLosesNoFrame)
{
    constexpr int row = 2;
    constexpr int kFrames = 16;
    int steps = 0, libltcReadsStepped = 0;
    for (double sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        const double samplesPerFrame = sampleRate / 25.0;
        const auto clean = LtcTestSignal::libltcFrames (sampleRate, row, 90000, kFrames, 0.0);
        for (double db : { -20.0, -40.0, 20.0, 40.0 })
            for (int place = 0; place < 16; ++place)
            {
                // Bits 0, 5, 10 ... 75 of frame 8, each a different fraction of a sample in.
                const auto at = (int64_t) ((8.0 + place / 16.0) * samplesPerFrame) + place % 3;
                const auto quieter = (float) std::pow (10.0, -std::abs (db) / 20.0);
                auto audio = clean;
                for (size_t i = 0; i < audio.size(); ++i)
                    if ((db < 0.0) == ((int64_t) i >= at))
                        audio[i] *= quieter;
                const auto libltc = LtcTestSignal::framesLibltcReads (audio, sampleRate, row);
                libltcReadsStepped += std::find (libltc.begin(), libltc.end(), 90008) != libltc.end();
                ++steps;

                for (const bool autoDetect : { true, false })
                {
                    const auto what = std::to_string ((int) sampleRate) + " Hz, " + std::to_string ((int) db) + " dB at bit "
                                    + std::to_string (place * 5) + " of frame 8" + (autoDetect ? ", auto" : ", fixed");
                    const auto w = watch (audio, row, autoDetect, 0, 0, sampleRate);
                    EXPECT_EQ (missed (libltc, w.taken, 90000, kFrames, -1, -1), "") << what;
                    EXPECT_TRUE (inOrderFrom (w.taken, 90000, kFrames)) << what;
                    EXPECT_FALSE (w.lockLost) << what;
                }
            }
    }
    EXPECT_GT (libltcReadsStepped, steps * 2 / 3) << "libltc reads the frame the step falls in, mostly";
}
