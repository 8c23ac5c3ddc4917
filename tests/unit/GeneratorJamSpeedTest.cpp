// Jam sync to LTC that runs off speed (tape, varispeed, a source on another
// clock), made by libltc at a scaled sample rate, with a dropout: libltc reads
// the regenerated LTC, and every frame must carry the input's numbering (its
// frame count and drop flag, whatever the speed) and the input's time, each
// frame lasting as long as the incoming one.
#include "support/LibltcOracle.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    constexpr double kRate = 48000.0;

    struct Input
    {
        std::vector<float> audio;
        std::vector<Libltc::DecodedFrame> frames; // as libltc reads the input itself
        double frameLength = 0.0;                 // samples per incoming frame
        int64_t dropoutStart = 0, dropoutEnd = 0; // silence: the lock is lost and found again
    };

    // LTC at a row and speed from 03:00:59:10 (a drop-frame minute follows),
    // with a dropout of six frames after 2.5 s.
    Input offSpeedLtc (int row, double speed, double seconds)
    {
        const auto& rate = Ltc::frameRateRow (row);
        Libltc::EncodeOptions o;
        o.sampleRate = kRate / speed; // libltc's samples, played at kRate: LTC at speed
        o.fps = rate.fps;
        o.nominalFps = rate.nominalFps;
        o.dropFrame = rate.dropFrame;
        o.start = { 3, 0, 59, 10, rate.dropFrame };
        o.frameCount = (int) std::ceil (seconds * rate.fps * speed);
        o.volumeDbfs = -10.0;

        Input in;
        in.audio = Libltc::encode (o);
        in.frameLength = kRate / (rate.fps * speed);
        in.dropoutStart = (int64_t) (2.5 * kRate);
        in.dropoutEnd = in.dropoutStart + (int64_t) (6 * in.frameLength);
        in.frames = Libltc::decode (in.audio, kRate, rate.fps * speed);
        std::fill (in.audio.begin() + in.dropoutStart, in.audio.begin() + in.dropoutEnd, 0.0f);
        return in;
    }

    struct Check
    {
        int read = 0;       // output frames checked
        int wrong = 0;      // carrying another time or drop flag than the input there
        int wrongEarly = 0; // the same, in the first second
        int lost = 0;       // gaps of a frame or more between output frames
        int offEdge = 0;    // not ending where the incoming frame ends
        std::string firstWrong;
    };

    // Reads the output with libltc. Every output frame from the lock on,
    // except those between the dropout and the second frame after it (where
    // the lock is found again), must carry the time and drop flag of the
    // incoming frame it lies under, end where that frame ends (half a bit
    // early, where its sync word is read; within edgeBits of a bit) and
    // follow the previous one without a gap.
    Check compare (const std::vector<float>& out, const Input& in, double fps, double edgeBits)
    {
        Check check;
        const Libltc::DecodedFrame* previous = nullptr;
        const double lock = 2.5 * in.frameLength;
        const double relock = (double) in.dropoutEnd + 2.5 * in.frameLength;
        for (const auto& f : Libltc::decode (out, kRate, fps))
        {
            const double middle = 0.5 * (double) (f.offStart + f.offEnd);
            if (middle < lock || middle > (double) in.frames.back().offEnd
                || (middle > (double) in.dropoutStart - in.frameLength && middle < relock))
            {
                previous = nullptr;
                continue;
            }
            ++check.read;
            if (previous != nullptr && (double) (f.offStart - previous->offStart) > 1.5 * in.frameLength)
                ++check.lost;
            previous = &f;

            const double inputTime = middle + in.frameLength / 160.0;
            const Libltc::DecodedFrame* under = nullptr;
            for (const auto& g : in.frames)
                if ((double) g.offStart <= inputTime && inputTime <= (double) g.offEnd + 1.0)
                    under = &g;
            if (under == nullptr || ! (under->time == f.time))
            {
                ++(middle < kRate ? check.wrongEarly : check.wrong);
                if (check.firstWrong.empty())
                    check.firstWrong = f.time.toString() + " at sample " + std::to_string (f.offStart) + ", input "
                                     + (under != nullptr ? under->time.toString() : std::string ("none"));
                continue;
            }
            if (std::abs ((double) (f.offEnd - under->offEnd) + in.frameLength / 160.0) > edgeBits * in.frameLength / 80.0)
                ++check.offEdge;
        }
        return check;
    }

    Check jamTo (const Input& in, int row, double speed, int blockSize, bool autoDetect, double edgeBits)
    {
        Processor p;
        prepare (p, kRate, blockSize);
        setParam (p, "running", 1.0f);
        setParam (p, "jamSync", 1.0f);
        setParam (p, "decodeAutoDetect", autoDetect ? 1.0f : 0.0f);
        setParam (p, "decodeFrameRate", (float) row);
        const auto out = render (p, (int) in.audio.size(), blockSize, &in.audio).outputs[0];
        return compare (out, in, Ltc::frameRateRow (row).fps * speed, edgeBits);
    }

    std::string describe (int row, double speed, int blockSize, const Check& c)
    {
        return Ltc::frameRateRow (row).name.toStdString() + " x " + std::to_string (speed) + ", blocks of "
             + std::to_string (blockSize) + (c.firstWrong.empty() ? "" : ": first wrong frame " + c.firstWrong);
    }
}

// With "Decode Auto-detect" on, at every rate and speed in the lock window,
// the regenerated LTC counts as the input counts: 25 fps at x 0.95 (23.75 fps)
// keeps its frames 24, 24 fps at x 1.05 never sends a frame 24, 29.97 DF keeps
// its drop flag from the first frame, and so on; and after a dropout it does
// so from the first frame after the lock is found again.
// Frames end within a bit of the incoming ones: for a frame or two after a
// lock the clock is drawn onto their edges while the speed estimate settles.
// One frame is left to the speed at the first lock: until the input's labels
// have shown their count (by a wrap from the last frame to 0, or a frame
// number only a larger count has) the speed decides it, and 25 fps at x 0.95
// looks like 24 fps at x 0.99. Where the speed alone points at another count,
// the frame at that first wrap may be numbered wrong; none other is.
TEST (GeneratorJamSpeed, AutoDetectKeepsTheInputsNumberingAtEverySpeed)
{
    int index = 0;
    for (int row = 0; row < Ltc::kNumFrameRates; ++row)
        for (const double speed : { 0.90, 0.95, 0.98, 1.00, 1.02, 1.05, 1.10 })
        {
            const auto& rate = Ltc::frameRateRow (row);
            const int blockSize = std::array<int, 3> { 64, 512, 2048 }[(size_t) (index++ % 3)];
            const auto in = offSpeedLtc (row, speed, 4.5);
            const auto c = jamTo (in, row, speed, blockSize, true, 1.0);
            const auto what = describe (row, speed, blockSize, c);
            const bool speedMisleads = ! rate.dropFrame
                                    && Ltc::frameRateRow (Ltc::snapFpsToIndex (rate.fps * speed, false)).nominalFps != rate.nominalFps;
            EXPECT_GE (c.read, (int) (3.5 * kRate / in.frameLength)) << what;
            EXPECT_EQ (c.wrong, 0) << what;
            EXPECT_LE (c.wrongEarly, speedMisleads ? 1 : 0) << what;
            EXPECT_EQ (c.lost, 0) << what;
            EXPECT_EQ (c.offEdge, 0) << what;
        }
}

// With "Decode Auto-detect" off, LTC slightly off speed (inside the window
// that locks at the chosen rate) is regenerated in whole frames, each as long
// as the incoming one (ending within a quarter of a bit of where it ends), at
// every block size.
TEST (GeneratorJamSpeed, FixedDecodingRateFollowsTheIncomingFrames)
{
    int index = 0;
    for (int row = 0; row < Ltc::kNumFrameRates; ++row)
        for (const double speed : { 0.992, 1.008 })
        {
            const int blockSize = std::array<int, 3> { 256, 512, 2048 }[(size_t) (index++ % 3)];
            const auto in = offSpeedLtc (row, speed, 4.5);
            const auto c = jamTo (in, row, speed, blockSize, false, 0.25);
            const auto what = describe (row, speed, blockSize, c);
            EXPECT_GE (c.read, (int) (3.5 * kRate / in.frameLength)) << what;
            EXPECT_EQ (c.wrong + c.wrongEarly, 0) << what;
            EXPECT_EQ (c.lost, 0) << what;
            EXPECT_EQ (c.offEdge, 0) << what;
        }
}
