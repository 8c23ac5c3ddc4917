// Follow DAW against a host that jumps, loops, changes its frame rate and runs
// at varispeed: libltc and our own decoder read the output, and every frame
// either reads carries the host's time at that frame.
#include "support/LibltcOracle.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    constexpr double kRate = 48000.0;

    // What the host said at the start of one block.
    struct HostBlock
    {
        int start;        // first output sample of the block
        double position;  // host position in samples
        double speed;     // host samples per output sample within the block
        int row;          // frame-rate row the host reports
    };

    struct Read
    {
        Ltc::Timecode time; // drop flag ignored
        double middle;      // output sample in the middle of the frame
    };

    // The host's frame (absolute, from start time 0) under an output sample.
    struct HostFrame
    {
        int64_t frame;
        int row;
        Ltc::Timecode time() const { return Ltc::framesToTimecode (frame, Ltc::frameRateRow (row)); }
    };

    bool sameLabel (const Ltc::Timecode& a, const Ltc::Timecode& b)
    {
        return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames;
    }

    using FR = juce::AudioPlayHead::FrameRate;

    FR hostRate (int row)
    {
        switch (row)
        {
            case 0: return FR().withBaseRate (24).withPullDown();
            case 1: return FR().withBaseRate (24);
            case 2: return FR().withBaseRate (25);
            case 3: return FR().withBaseRate (30).withPullDown().withDrop();
            case 4: return FR().withBaseRate (30).withPullDown();
            default: return FR().withBaseRate (30);
        }
    }

    // Plays the processor (Follow DAW, start time 0) through a host whose
    // position the script sets before each block; returns its output.
    std::vector<float> play (Processor& p, int numSamples, int blockSize, std::vector<HostBlock>& script)
    {
        FakePlayHead head;
        p.setPlayHead (&head);
        setParam (p, "runMode", 1.0f);
        size_t next = 0;
        auto out = render (p, numSamples, blockSize, nullptr, [&] (int start)
        {
            while (next + 1 < script.size() && script[next + 1].start <= start)
                ++next;
            const auto& b = script[next];
            juce::AudioPlayHead::PositionInfo info;
            info.setTimeInSamples ((int64_t) std::llround (b.position + (start - b.start) * b.speed));
            info.setIsPlaying (true);
            info.setFrameRate (hostRate (b.row));
            head.position = info;
        }).outputs[0];
        p.setPlayHead (nullptr);
        return out;
    }

    HostFrame hostFrameAt (const std::vector<HostBlock>& script, double sample)
    {
        const HostBlock* b = &script.front();
        for (const auto& candidate : script)
            if (candidate.start <= sample)
                b = &candidate;
        const double position = b->position + (sample - b->start) * b->speed;
        return { (int64_t) std::floor (position / (kRate / Ltc::frameRateRow (b->row).fps)), b->row };
    }

    std::vector<Read> readWithLibltc (const std::vector<float>& out, double fps)
    {
        std::vector<Read> reads;
        for (const auto& f : Libltc::decode (out, kRate, fps))
            reads.push_back ({ { f.time.hours, f.time.minutes, f.time.seconds, f.time.frames, false },
                               0.5 * (double) (f.offStart + f.offEnd) });
        return reads;
    }

    // Our decoder, auto-detecting; a frame's middle lies half a frame before
    // the sample that completes its sync word.
    std::vector<Read> readWithOurDecoder (const std::vector<float>& out)
    {
        Ltc::Decoder decoder;
        std::vector<Read> reads;
        double lastEnd = -1.0;
        for (size_t start = 0; start < out.size(); start += 32)
        {
            decoder.processSamples (out.data() + start, (int) std::min<size_t> (32, out.size() - start), kRate, true, 2);
            if (decoder.isLocked() && decoder.lastFrameEdge().sample > lastEnd)
            {
                lastEnd = decoder.lastFrameEdge().sample;
                auto t = decoder.decodedTime();
                t.dropFrame = false;
                reads.push_back ({ t, lastEnd - 0.5 * kRate / decoder.measuredFps() });
            }
        }
        return reads;
    }

    std::string describe (const Ltc::Timecode& t, double sample)
    {
        return Ltc::timecodeToString (t).toStdString() + " at sample " + std::to_string ((int64_t) sample);
    }
}

// A host that loops, locates or changes its frame rate mid-frame. Every frame
// read carries the host's time (the old one before the discontinuity, the new
// one after): none is made of two labels' bits. The first frame after each
// discontinuity starts within a frame of it, and from there on every frame is read.
TEST (GeneratorFollowDaw, NoFrameIsMadeOfTwoLabelsAcrossAJumpLoopOrRateChange)
{
    struct Case
    {
        const char* what;
        int blockSize;
        std::vector<HostBlock> script;
        std::vector<int> jumps; // output samples where the host's time jumps
    };
    std::vector<Case> cases;

    {
        // 29.97 DF, looping the 50 frames from 00:00:08;10 + 0.3 frame.
        Case c { "loop of 50 frames at 29.97 DF", 512, {}, {} };
        const double spf = kRate / Ltc::frameRateRow (3).fps;
        const double loopStart = ((double) Ltc::timecodeToFrames (0, 0, 8, 10, Ltc::frameRateRow (3)) + 0.3) * spf;
        double position = loopStart;
        for (int start = 0; start < (int) kRate * 6; start += c.blockSize)
        {
            if (position >= loopStart + 50 * spf)
            {
                position -= 50 * spf;
                c.jumps.push_back (start);
            }
            c.script.push_back ({ start, std::round (position), 1.0, 3 });
            position += c.blockSize;
        }
        cases.push_back (c);
    }
    cases.push_back ({ "locate at 25 fps", 480,
                       { { 0, 90000 * 1920.0 + 770, 1.0, 2 }, { 48000, 180000 * 1920.0 + 1344, 1.0, 2 },
                         { 96000 + 480, 1920.0 * 7 + 100, 1.0, 2 } },
                       { 48000, 96000 + 480 } });
    cases.push_back ({ "rate change from 25 to 30 fps and back", 1024,
                       { { 0, 3600 * kRate + 500, 1.0, 2 }, { 40960, 3600 * kRate + 500 + 40960, 1.0, 5 },
                         { 102400, 3600 * kRate + 500 + 102400, 1.0, 2 } },
                       { 40960, 102400 } });

    for (const auto& c : cases)
    {
        Processor p;
        prepare (p, kRate, c.blockSize);
        auto script = c.script;
        const int total = script.back().start + (int) kRate;
        const auto out = play (p, total, c.blockSize, script);

        for (const bool ours : { false, true })
        {
            const auto reads = ours ? readWithOurDecoder (out) : readWithLibltc (out, 30.0);
            const auto what = std::string (c.what) + (ours ? ", our decoder" : ", libltc");
            size_t nextJump = 0;
            const Read* previous = nullptr;
            for (const auto& r : reads)
            {
                const auto host = hostFrameAt (script, r.middle);
                EXPECT_TRUE (sameLabel (r.time, host.time()))
                    << what << ": " << describe (r.time, r.middle) << ", the host is at " << Ltc::timecodeToString (host.time()).toStdString();

                // Our decoder needs a frame or two to take up the new bit
                // alignment or speed: only what it reads is checked.
                const double spf = kRate / Ltc::frameRateRow (host.row).fps;
                if (nextJump < c.jumps.size() && r.middle > c.jumps[nextJump])
                {
                    if (! ours)
                    {
                        EXPECT_LT (r.middle - spf / 2 - c.jumps[nextJump], spf + 2.0)
                            << what << ": the first frame after the jump at " << c.jumps[nextJump] << " comes late";
                    }
                    ++nextJump;
                }
                else if (previous != nullptr && ! ours)
                {
                    EXPECT_LT (r.middle - previous->middle, 1.5 * spf) << what << ": a frame lost before " << describe (r.time, r.middle);
                }
                previous = &r;
            }
            EXPECT_EQ (nextJump, c.jumps.size()) << what;
        }
    }
}

// A host playing off speed (its position advancing 10 % or 5 % more or less
// than each block): the generator runs on at the host's speed, so every frame
// is read, each carrying the host's time.
TEST (GeneratorFollowDaw, HostVarispeedSendsEveryFrameAtTheHostsTime)
{
    int index = 0;
    for (const double speed : { 0.9, 0.95, 1.05, 1.1 })
        for (const int blockSize : { 64, 512, 2048 })
        {
            const int row = index++ % 2 == 0 ? 2 : 3;
            const auto& rate = Ltc::frameRateRow (row);
            std::vector<HostBlock> script { { 0, 36000.0 * kRate + 333, speed, row } };
            Processor p;
            prepare (p, kRate, blockSize);
            const int total = (int) kRate * 3;
            const auto out = play (p, total, blockSize, script);

            const auto what = rate.name.toStdString() + " x " + std::to_string (speed) + ", blocks of " + std::to_string (blockSize);
            const auto reads = readWithLibltc (out, rate.fps * speed);
            const double frameOut = kRate / (rate.fps * speed);
            EXPECT_GE ((int) reads.size(), (int) (total / frameOut) - 2) << what;
            for (size_t i = 0; i < reads.size(); ++i)
            {
                const auto host = hostFrameAt (script, reads[i].middle);
                EXPECT_TRUE (sameLabel (reads[i].time, host.time()))
                    << what << ": " << describe (reads[i].time, reads[i].middle) << ", the host is at " << Ltc::timecodeToString (host.time()).toStdString();
                if (i > 0)
                {
                    EXPECT_LT (reads[i].middle - reads[i - 1].middle, 1.5 * frameOut) << what << ": a frame lost before "
                                                                                     << describe (reads[i].time, reads[i].middle);
                }
            }
        }
}
