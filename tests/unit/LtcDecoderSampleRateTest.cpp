// The processor decodes at whatever sample rate the host runs (it refuses
// none). LTC inside the lock window, from libltc's encoder, must decode at
// every rate from 8 kHz up, or, below the rates where a sample can carry a
// half-bit, never lock; and at no rate may a time older than the lock's
// timeout be shown as locked. At 8 kHz, 30 fps run 5 % fast has whole bits
// of 3.2 samples that measure 4, past 2.5 half-bits: one frame in 125 read,
// while the lock held for 4 s with a time up to 124 frames old; at 7 and
// 10 % fast it never locked.
#include "engine/LtcDecoder.h"
#include "support/TestSupport.h"
#include "support/LtcTestSignal.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    struct Reading
    {
        bool everLocked = false;
        int taken = 0;
        int wrong = 0;             // taken with a label other than the one sent there
        int firstTaken = -1;       // index of the first frame taken
        int gaps = 0;              // frames not taken after the first one taken
        double oldestLocked = 0.0; // frames between the end of a frame shown as locked and the end of its block
    };

    Reading read (const std::vector<float>& audio, double sampleRate, int row, double fps, int64_t first,
                  bool autoDetect, int block)
    {
        const auto& rate = Ltc::frameRateRow (row);
        const double samplesPerFrame = sampleRate / fps;
        Ltc::Decoder d;
        Reading r;
        double lastEnd = -1.0;
        int lastIndex = -1;
        for (size_t pos = 0; pos < audio.size(); pos += (size_t) block)
        {
            const int n = (int) std::min<size_t> ((size_t) block, audio.size() - pos);
            d.processSamples (audio.data() + pos, n, sampleRate, autoDetect, row);
            const auto edge = d.lastFrameEdge();
            if (edge.sample != lastEnd && edge.exists())
            {
                lastEnd = edge.sample;
                const auto index = (int) std::llround (edge.sample / samplesPerFrame) - 1;
                ++r.taken;
                r.wrong += ! (d.decodedTime() == Ltc::framesToTimecode (first + index, rate));
                if (r.firstTaken < 0)
                    r.firstTaken = index;
                else
                    r.gaps += index - lastIndex - 1;
                lastIndex = index;
            }
            if (d.isLocked())
            {
                r.everLocked = true;
                const auto& t = d.decodedTime();
                const auto shown = Ltc::timecodeToFrames (t.hours, t.minutes, t.seconds, t.frames, rate) - first;
                r.oldestLocked = std::max (r.oldestLocked, (double) (pos + (size_t) n) / samplesPerFrame - (double) (shown + 1));
            }
        }
        return r;
    }
}

TEST (LtcDecoderSampleRates, LtcInTheLockWindowDecodesOrNeverLocksAndNoOldTimeShowsAsLocked)
{
    constexpr int kFrames = 40;
    constexpr int kBlock = 64;
    struct Mode { bool autoDetect; std::vector<double> speeds; };
    const Mode modes[] = { { true, { 0.90, 0.95, 0.98, 1.0, 1.02, 1.05, 1.07, 1.10 } }, { false, { 0.992, 1.0, 1.008 } } };
    int neverLocked = 0;

    // The sanitizer tree checks memory, not breadth: a few rates there.
    const auto sampleRates = TestSupport::kSanitizerBuild
                               ? std::vector<double> { 6000.0, 8000.0, 48000.0 }
                               : std::vector<double> { 4000.0, 6000.0, 8000.0, 11025.0, 16000.0, 22050.0, 32000.0,
                                                       44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    for (double sampleRate : sampleRates)
        for (int row = 0; row < Ltc::kNumFrameRates; ++row)
            for (const auto& mode : modes)
                for (double speed : mode.speeds)
                {
                    const auto& rate = Ltc::frameRateRow (row);
                    const double fps = rate.fps * speed;
                    // libltc runs off speed when told the sample rate is off by the inverse.
                    const auto audio = LtcTestSignal::libltcFrames (sampleRate / speed, row, 1000, kFrames);
                    const auto r = read (audio, sampleRate, row, fps, 1000, mode.autoDetect, kBlock);
                    const auto what = std::to_string ((int) sampleRate) + " Hz, " + rate.name.toStdString() + " x "
                                    + std::to_string (speed) + (mode.autoDetect ? ", auto" : ", fixed");

                    EXPECT_EQ (r.wrong, 0) << what;
                    // The lock ends 3.5 frame periods after the last frame it took; a block later it shows.
                    EXPECT_LE (r.oldestLocked, 3.5 + kBlock * fps / sampleRate) << what;
                    if (sampleRate / (fps * 160.0) >= 1.5) // samples per half-bit
                    {
                        // A fixed rate reads by the table's half bit until the lock has
                        // measured the frames' own: at 8 kHz and 25 fps that is 2 samples,
                        // and LTC 0.8 % slow has half-bits that measure 3 (a whole bit's
                        // 1.5 half-bits), so a frame read whole can take a few frames.
                        EXPECT_TRUE (r.firstTaken >= 1 && r.firstTaken <= (mode.autoDetect ? 2 : 6))
                            << what << ": locks within the first frames, not at frame " << r.firstTaken;
                        EXPECT_EQ (r.gaps, 0) << what << ": every frame after the lock";
                        EXPECT_EQ (r.taken, kFrames - r.firstTaken) << what;
                    }
                    else
                    {
                        EXPECT_FALSE (r.everLocked) << what << ": never locks";
                        ++neverLocked;
                    }
                }
    EXPECT_GT (neverLocked, 0) << "some rates must lie below a sample per half-bit and a half";
}
