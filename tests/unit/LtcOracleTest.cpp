// Interoperation with libltc, an independent LTC implementation: what we
// generate it must read, and what it generates we must read.
#include "engine/LtcDecoder.h"
#include "support/DecoderTestAccess.h"
#include "support/LibltcOracle.h"
#include "support/TestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
    Libltc::Time toLibltc (const Ltc::Timecode& tc) { return { tc.hours, tc.minutes, tc.seconds, tc.frames, tc.dropFrame }; }

    // libltc must read the render as consecutive frames from startFrame, the
    // first one included, each ending where it belongs (libltc places edges
    // to within a few samples). Returns how many frames it read.
    int expectConsecutiveFrames (const std::vector<float>& audio, double sampleRate, int row, int64_t startFrame,
                                 const std::string& what)
    {
        const auto& rate = Ltc::frameRateRow (row);
        const double spf = sampleRate / rate.fps;
        const double tolerance = spf / 80 / 4;
        const auto frames = Libltc::decode (audio, sampleRate, rate.fps);

        for (size_t i = 0; i < frames.size(); ++i)
        {
            const auto& f = frames[i];
            const double end = (double) f.offEnd + 1.0;
            const auto index = (int64_t) std::llround (end / spf) - 1;
            const auto expected = toLibltc (Ltc::framesToTimecode (startFrame + index, rate));
            if (index != (int64_t) i || std::abs (end - (double) (index + 1) * spf) > tolerance || f.reverse
                || ! (f.time == expected))
            {
                ADD_FAILURE() << what << ": frame " << i << " reads " << f.time.toString() << " ending at sample "
                              << f.offEnd << ", expected " << Libltc::Time (toLibltc (Ltc::framesToTimecode (startFrame + (int64_t) i, rate))).toString()
                              << " ending at " << (double) (i + 1) * spf - 1.0;
                break;
            }
        }
        return (int) frames.size();
    }
}

// Our generator through processBlock at three sample rates, every rate row and
// block sizes from 1 to 4096; the start lies five frames before a minute, so
// drop-frame labels are skipped on the way.
TEST (LtcOracle, LibltcReadsOurOutputAtEveryRateAndBlockSize)
{
    const std::vector<int> blockSizes = TestSupport::kSanitizerBuild ? std::vector<int> { 1, 333, 4096 }
                                                                     : std::vector<int> { 1, 7, 64, 333, 512, 1000, 4096 };
    constexpr int kFrames = 40;

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (int row = 0; row < Ltc::kNumFrameRates; ++row)
            for (int blockSize : blockSizes)
            {
                const auto& rate = Ltc::frameRateRow (row);
                Processor p;
                prepare (p, sampleRate, blockSize);
                setParam (p, "frameRate", (float) row);
                setStartTime (p, 10, 0, 59, rate.nominalFps - 5);
                setParam (p, "running", 1.0f);

                const int samples = (int) std::ceil (kFrames * sampleRate / rate.fps);
                const auto out = render (p, samples, blockSize).outputs;
                const auto what = std::to_string ((int) sampleRate) + " Hz, " + rate.name.toStdString()
                                + ", blocks of " + std::to_string (blockSize);
                const int64_t start = Ltc::timecodeToFrames (10, 0, 59, rate.nominalFps - 5, rate);
                EXPECT_GE (expectConsecutiveFrames (out[0], sampleRate, row, start, what), kFrames - 1) << what;
            }
}

TEST (LtcOracle, LibltcReadsFollowDawOutputFromTheHostPosition)
{
    Processor p;
    prepare (p, 48000.0, 480);
    FakePlayHead head;
    p.setPlayHead (&head);
    setParam (p, "runMode", 1.0f);
    setStartTime (p, 1, 0, 0, 0);

    const int64_t hostStart = 480000 + 77; // 10 s and a bit
    const auto out = render (p, 48000, 480, nullptr, [&] (int blockStart)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples (hostStart + blockStart);
        info.setIsPlaying (true);
        info.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (25));
        head.position = info;
    }).outputs;

    // Each frame ends where the host's timeline puts a frame boundary.
    const auto frames = Libltc::decode (out[0], 48000.0, 25.0);
    ASSERT_GE (frames.size(), 23u);
    for (const auto& f : frames)
    {
        const double end = (double) (hostStart + f.offEnd + 1);
        EXPECT_NEAR (std::remainder (end, 1920.0), 0.0, 2.0);
        EXPECT_EQ (f.time, toLibltc (Ltc::framesToTimecode (90000 + std::llround (end / 1920.0) - 1, Ltc::frameRateRow (2))));
    }
}

// libltc's LTC, with its filtered edges, at each rate and sample rate, as sent,
// inverted and at -18 dBFS: our decoder locks at the second frame (auto-detect
// or the right fixed rate) and reads every frame libltc put in.
TEST (LtcOracle, OurDecoderReadsLibltcOutput)
{
    struct Variant { const char* what; double dbfs; bool invert; bool autoDetect; };
    const Variant variants[] = {
        { "as sent", -3.0, false, true },
        { "inverted", -3.0, true, true },
        { "at -18 dBFS", -18.0, false, true },
        { "inverted at -18 dBFS, fixed rate", -18.0, true, false },
    };
    constexpr int kFrames = 30;

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (int row = 0; row < Ltc::kNumFrameRates; ++row)
            for (const auto& v : variants)
            {
                const auto& rate = Ltc::frameRateRow (row);
                const auto start = Ltc::framesToTimecode (Ltc::timecodeToFrames (23, 59, 59, rate.nominalFps - 10, rate), rate);

                Libltc::EncodeOptions o;
                o.sampleRate = sampleRate;
                o.fps = rate.fps;
                o.nominalFps = rate.nominalFps;
                o.dropFrame = rate.dropFrame;
                o.start = toLibltc (start);
                o.frameCount = kFrames;
                o.volumeDbfs = v.dbfs;
                o.invert = v.invert;
                const auto audio = Libltc::encode (o);

                Ltc::Decoder d;
                std::vector<Ltc::Timecode> accepted;
                constexpr int block = 256;
                for (size_t pos = 0; pos < audio.size(); pos += block)
                {
                    const double blockStart = DecoderTestAccess::blockStartSample (d);
                    d.processSamples (audio.data() + pos, (int) std::min<size_t> (block, audio.size() - pos),
                                      sampleRate, v.autoDetect, row);
                    if (d.lastFrameEdge().sample >= blockStart) // a sync word was accepted in this block
                        accepted.push_back (d.decodedTime());
                }

                const auto what = std::to_string ((int) sampleRate) + " Hz, " + rate.name.toStdString() + ", " + v.what;
                ASSERT_EQ (accepted.size(), (size_t) kFrames - 1) << what << ": locked from the second frame on";
                const int64_t first = Ltc::timecodeToFrames (start.hours, start.minutes, start.seconds, start.frames, rate);
                for (size_t i = 0; i < accepted.size(); ++i)
                    ASSERT_EQ (accepted[i], Ltc::framesToTimecode (first + 1 + (int64_t) i, rate))
                        << what << ", frame " << i + 1 << " (the day wraps on the way)";
                EXPECT_TRUE (d.isLocked()) << what;
            }
}

// Through the processor: the published values after six seconds of libltc's
// 29.97 drop-frame LTC.
TEST (LtcOracle, ProcessorPublishesLockTimeAndDetectedRate)
{
    Libltc::EncodeOptions o;
    o.fps = 30000.0 / 1001.0;
    o.nominalFps = 30;
    o.dropFrame = true;
    o.start = { 1, 9, 59, 0, true };
    o.frameCount = 180;
    const auto audio = Libltc::encode (o);

    Processor p;
    prepare (p, 48000.0, 512);
    ProcessorTestAccess::decodeFromInput (p, 1);
    render (p, (int) audio.size(), 512, &audio);

    EXPECT_TRUE (p.ltcLocked.load());
    EXPECT_TRUE (p.ltcEverLocked.load());
    EXPECT_TRUE (p.ltcSpeedStable.load());
    EXPECT_EQ (p.ltcDetectedRateIndex.load(), 3);
    const auto& df = Ltc::frameRateRow (3);
    EXPECT_EQ (Ltc::unpackTimecode (p.ltcDecodedPacked.load()),
               Ltc::framesToTimecode (Ltc::timecodeToFrames (1, 9, 59, 0, df) + 179, df)); // crosses 01:10:00;00

    // Silence: the lock goes, what was seen stays.
    std::vector<float> silence (9600, 0.0f);
    render (p, 9600, 512, &silence);
    EXPECT_FALSE (p.ltcLocked.load());
    EXPECT_TRUE (p.ltcEverLocked.load());
    EXPECT_EQ (p.ltcDetectedRateIndex.load(), 3);
}
