#include "support/LibltcOracle.h"
#include "support/ProcessorHarness.h"
#include "support/LtcTestSignal.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
    constexpr float kGain = 0.25118864f;

    struct StreamCheck
    {
        int frames = 0;
        int breaks = 0; // frames not one frame later in time and in place than the one before
    };

    // Reads the output with libltc and counts every break in the run of frames
    // after the first second.
    StreamCheck checkSteadyStream (const std::vector<float>& out, double sampleRate, int row)
    {
        const auto& rate = Ltc::frameRateRow (row);
        const double spf = sampleRate / rate.fps;
        const auto frames = Libltc::decode (out, sampleRate, rate.fps);
        StreamCheck check;
        const Libltc::DecodedFrame* previous = nullptr;
        for (const auto& f : frames)
        {
            if ((double) f.offStart < sampleRate)
                continue;
            ++check.frames;
            if (previous != nullptr)
            {
                const auto a = Ltc::timecodeToFrames (previous->time.hours, previous->time.minutes, previous->time.seconds, previous->time.frames, rate);
                const auto b = Ltc::timecodeToFrames (f.time.hours, f.time.minutes, f.time.seconds, f.time.frames, rate);
                if (b != a + 1 || std::abs ((double) (f.offEnd - previous->offEnd) - spf) > spf / 80 / 4)
                    ++check.breaks;
            }
            previous = &f;
        }
        return check;
    }

    Ltc::PackedTimecode packedFrame (int64_t frame, int row)
    {
        return Ltc::packTimecode (Ltc::framesToTimecode (frame, Ltc::frameRateRow (row)));
    }
}

// An MTC-like source carries no sub-frame timing: its time changes once a
// frame, at moments that have nothing to do with the audio blocks. Jammed to
// a steady one, the output must still be a clean, unbroken LTC stream.
TEST (GeneratorJam, SteadyMtcOrOscSourceGivesAnUnbrokenStream)
{
    struct Case { int source; int blockSize; };
    for (const auto& c : { Case { 1, 512 }, Case { 1, 2048 }, Case { 2, 512 }, Case { 2, 2048 } })
    {
        auto owner = TestSupport::makeStandaloneProcessor(); // the only one that jams to OSC
        auto& p = *owner;
        prepare (p, 48000.0, c.blockSize);
        setParam (p, "running", 1.0f);
        setParam (p, "jamSync", 1.0f);
        setParam (p, "jamSyncSource", (float) c.source);

        const int64_t sourceStart = 90000; // 01:00:00:00 at 25 fps
        const double sourcePhase = 700.0;  // the source's frames start 700 samples into ours
        const auto out = render (p, 48000 * 10, c.blockSize, nullptr, [&] (int blockStart)
        {
            const auto now = sourceStart + (int64_t) std::floor ((blockStart + sourcePhase) / 1920.0);
            if (c.source == 1)
            {
                p.mtcInPacked = packedFrame (now, 2);
                p.mtcInRateIndex = 2;
                p.mtcInValid = true;
            }
            else
            {
                p.oscPacked = packedFrame (now, 2);
                p.oscRateIndex = 2;
                p.oscValid = true;
            }
        }).outputs;

        const auto check = checkSteadyStream (out[0], 48000.0, 2);
        const auto what = std::string (c.source == 1 ? "MTC" : "OSC") + ", blocks of " + std::to_string (c.blockSize);
        EXPECT_GE (check.frames, 220) << what;
        EXPECT_EQ (check.breaks, 0) << what;
        EXPECT_TRUE (p.jamSourceValid.load());
        const auto generated = p.currentFrame.load();
        EXPECT_LE (std::abs (generated - (sourceStart + (int64_t) ((480000 + sourcePhase) / 1920))), 1) << what;
    }
}

// A source that really moves (more than a frame from our clock) still moves
// the generator; while paused every change of the jam time shows at once.
TEST (GeneratorJam, MtcJumpsRepositionAndPausedFollowsEveryChange)
{
    Processor p;
    prepare (p, 48000.0, 480);
    setParam (p, "jamSync", 1.0f);
    setParam (p, "jamSyncSource", 1.0f);
    p.mtcInRateIndex = 2;
    p.mtcInValid = true;

    for (int64_t frame = 1000; frame < 1010; ++frame)
    {
        p.mtcInPacked = packedFrame (frame, 2);
        render (p, 480, 480);
        EXPECT_EQ (p.currentFrame.load(), frame) << "paused";
        EXPECT_FALSE (p.generating.load());
    }

    setParam (p, "running", 1.0f);
    p.mtcInPacked = packedFrame (5000, 2);
    render (p, 480, 480);
    EXPECT_EQ (p.currentFrame.load(), 5000);
    render (p, 1920 * 3, 480);
    EXPECT_EQ (p.currentFrame.load(), 5003); // a frozen source time lets the clock run

    p.mtcInPacked = packedFrame (5002, 2); // within a frame of our 5003: kept
    render (p, 480, 480);
    EXPECT_EQ (p.currentFrame.load(), 5003);
    p.mtcInPacked = packedFrame (4990, 2); // far behind: taken
    render (p, 480, 480);
    EXPECT_EQ (p.currentFrame.load(), 4990);
    EXPECT_DOUBLE_EQ (ProcessorTestAccess::freeRunClock (p), 4990 * 1920.0 + 480);
}

TEST (GeneratorJam, ValidSourceDropsRequestsAndOwnsTheRate)
{
    auto owner = TestSupport::makeStandaloneProcessor();
    auto& p = *owner;
    prepare (p, 48000.0, 480);
    setParam (p, "running", 1.0f);
    setParam (p, "jamSync", 1.0f);
    setParam (p, "jamSyncSource", 2.0f);
    p.oscRateIndex = 9; // clamped to row 5
    p.oscPacked = Ltc::packTimecode (1, 0, 0, 0, false);
    p.oscValid = true;

    render (p, 480, 480);
    EXPECT_TRUE (p.jamSourceValid.load());
    EXPECT_EQ (p.currentRateIndex.load(), 5);
    EXPECT_EQ (p.currentFrame.load(), 108000);

    p.jumpTargetFrame = 7;
    p.jumpRequested = true;
    p.resetRequested = true;
    render (p, 480, 480);
    EXPECT_FALSE (p.jumpRequested.load());
    EXPECT_FALSE (p.resetRequested.load());
    EXPECT_EQ (p.currentFrame.load(), 108000);

    // Follow DAW never jams, whatever the source says.
    setParam (p, "runMode", 1.0f);
    render (p, 480, 480);
    EXPECT_FALSE (p.jamSourceValid.load());
}

// Jammed to LTC, each newly decoded time T puts the start of frame T + 1 on
// the sample where T's sync word was accepted; between changes the clock runs
// on, so the output carries the input's times, half a bit early, unbroken.
TEST (GeneratorJam, LtcJamAlignsToTheDecodedFrameEdge)
{
    LtcTestSignal::Options input;
    input.firstFrame = 180000; // 02:00:00:00
    input.frameCount = 75;
    const auto signal = LtcTestSignal::render (input);

    Processor p;
    prepare (p, 48000.0, 500);
    setParam (p, "running", 1.0f);
    setParam (p, "jamSync", 1.0f);

    const int64_t lockSample = LtcTestSignal::syncSample (input, 1); // 3828: second sync word
    std::vector<int64_t> framesAfterBlock;
    const auto out = render (p, (int) signal.size(), 500, &signal, [&] (int blockStart)
    {
        if (blockStart == 4000)
            framesAfterBlock.push_back (p.currentFrame.load());
    }).outputs[0];

    EXPECT_EQ (out[(size_t) lockSample - 1], kGain);
    EXPECT_EQ (out[(size_t) lockSample], -kGain);
    ASSERT_EQ (framesAfterBlock.size(), 1u);
    EXPECT_EQ (framesAfterBlock[0], 180002);

    const auto check = checkSteadyStream (out, 48000.0, 2);
    EXPECT_GE (check.frames, 48); // the two seconds after the first
    EXPECT_EQ (check.breaks, 0);
    for (const auto& f : Libltc::decode (out, 48000.0, 25.0))
    {
        if (f.offStart < 1920 * 3)
            continue;
        const double end = (double) f.offEnd + 1.0 + 12.0; // half a bit early
        const auto index = std::llround (end / 1920.0) - 1;
        EXPECT_NEAR (end, (double) (index + 1) * 1920.0, 6.0);
        EXPECT_EQ (Ltc::timecodeToFrames (f.time.hours, f.time.minutes, f.time.seconds, f.time.frames, Ltc::frameRateRow (2)),
                   180000 + index);
    }
}

// A source that keeps repeating one time does not hold the generator back.
TEST (GeneratorJam, UnchangingLtcTimeLetsTheClockRun)
{
    LtcTestSignal::Options input;
    input.frameCount = 40;
    input.editFrame = [] (int, Ltc::LtcBits& bits)
    {
        Ltc::buildLtcFrame ({ 3, 0, 0, 0, false }, Ltc::frameRateRow (2), bits);
    };
    const auto signal = LtcTestSignal::render (input);

    Processor p;
    prepare (p, 48000.0, 480);
    setParam (p, "running", 1.0f);
    setParam (p, "jamSync", 1.0f);
    render (p, 1920 * 5, 480, &signal);
    ASSERT_TRUE (p.ltcLocked.load());
    const auto early = p.currentFrame.load();
    EXPECT_GE (early, 270000);
    render (p, 1920 * 20, 480, &signal);
    EXPECT_EQ (p.currentFrame.load(), early + 20);
}

// Switching the jam source forgets the last jam time, so the first LTC time
// moves the clock even when it equals the frame last taken from MTC.
TEST (GeneratorJam, SourceChangeForgetsTheLastJamTime)
{
    Processor p;
    juce::AudioProcessor::BusesLayout noInput;
    noInput.inputBuses.add (juce::AudioChannelSet::disabled());
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (noInput)); // the decoder stays idle: its published values are the test's
    prepare (p, 48000.0, 480);
    setParam (p, "running", 1.0f);
    setParam (p, "jamSync", 1.0f);
    setParam (p, "jamSyncSource", 1.0f);
    p.mtcInPacked = packedFrame (2000, 2);
    p.mtcInRateIndex = 2;
    p.mtcInValid = true;
    render (p, 1920 * 10, 480);
    ASSERT_EQ (p.currentFrame.load(), 2010);

    p.ltcDecodedPacked = packedFrame (2000, 2);
    p.ltcLocked = true;
    setParam (p, "jamSyncSource", 0.0f);
    render (p, 480, 480);
    EXPECT_EQ (p.currentFrame.load(), 2000);
}

// One sync word lost while locked must not switch the generator, jammed to
// LTC with auto-detect, to another rate for a frame.
TEST (GeneratorJam, LostLtcSyncWordKeepsTheJamRate)
{
    LtcTestSignal::Options input;
    input.rateRow = 5;
    input.frameCount = 200;
    input.editFrame = [] (int i, Ltc::LtcBits& bits) { if (i == 170) bits[78] = 1; };
    const auto signal = LtcTestSignal::render (input);

    Processor p;
    prepare (p, 48000.0, 256);
    setParam (p, "running", 1.0f);
    setParam (p, "jamSync", 1.0f);
    int lockedBlocks = 0;
    render (p, (int) signal.size(), 256, &signal, [&] (int)
    {
        if (p.jamSourceValid.load())
        {
            ++lockedBlocks;
            ASSERT_EQ (p.currentRateIndex.load(), 5);
        }
    });
    EXPECT_GT (lockedBlocks, 1000);
    EXPECT_TRUE (p.ltcSpeedStable.load());
    EXPECT_EQ (p.ltcDetectedRateIndex.load(), 5);
}

// Jammed to LTC that runs off speed (tape, varispeed), every generated frame
// lasts as long as the incoming one: none is cut or repeated, each ends where
// the incoming frame ends (half a bit early, where its sync word is read) and
// carries that frame's time. (25 fps at x 0.95 looks like 24 fps at x 0.99
// until the first wrap of its labels, here inside the checked stretch: every
// rate at every speed, with that wrap before it, is in GeneratorJamSpeedTest.cpp.)
TEST (GeneratorJam, LtcOffSpeedIsRegeneratedInWholeFrames)
{
    struct Case { int row; double speed; };
    for (const auto& c : { Case { 2, 0.99 }, Case { 2, 1.0 }, Case { 2, 1.01 }, Case { 2, 1.05 },
                           Case { 5, 0.95 }, Case { 5, 0.99 }, Case { 5, 1.0 }, Case { 5, 1.01 } })
        for (const int blockSize : { 64, 512 })
        {
            const auto& rate = Ltc::frameRateRow (c.row);
            LtcTestSignal::Options input;
            input.rateRow = c.row;
            input.speed = c.speed;
            input.firstFrame = 3 * 3600 * rate.nominalFps; // 03:00:00:00
            input.frameCount = 300;
            const auto signal = LtcTestSignal::render (input);
            const double frameIn = 48000.0 / (rate.fps * c.speed);

            Processor p;
            prepare (p, 48000.0, blockSize);
            setParam (p, "running", 1.0f);
            setParam (p, "jamSync", 1.0f);
            const auto out = render (p, (int) signal.size(), blockSize, &signal).outputs[0];

            const auto what = std::to_string (rate.fps) + " fps x " + std::to_string (c.speed)
                            + ", blocks of " + std::to_string (blockSize);
            int64_t previous = -1, checked = 0;
            for (const auto& f : Libltc::decode (out, 48000.0, rate.fps))
            {
                if ((double) f.offStart < 48000.0) // lock and settling
                    continue;
                const auto label = Ltc::timecodeToFrames (f.time.hours, f.time.minutes, f.time.seconds, f.time.frames, rate);
                if (previous >= 0)
                {
                    EXPECT_EQ (label, previous + 1) << what;
                }
                previous = label;
                ++checked;

                const double end = (double) f.offEnd + 1.0 + frameIn / 160.0;
                const auto index = std::llround (end / frameIn) - 1;
                EXPECT_NEAR (end, (double) (index + 1) * frameIn, 6.0) << what;
                EXPECT_EQ (label, input.firstFrame + index) << what;
            }
            // Every frame from the first second to the last one sent.
            EXPECT_EQ (previous, input.firstFrame + input.frameCount - 1) << what;
            EXPECT_GE (checked, (int64_t) (input.frameCount - std::ceil (48000.0 / frameIn) - 1)) << what;
        }
}

// Only the standalone application has the OSC bridge. In a plug-in, "OSC"
// stored in a project or set by the host's automation, with no editor open
// to change it, jams to LTC, as the editor shows it; the standalone
// application keeps waiting for OSC timecode.
TEST (GeneratorJam, OscSourceWithoutTheBridgeJamsToLtc)
{
    LtcTestSignal::Options input;
    input.firstFrame = 180000; // 02:00:00:00
    input.frameCount = 50;
    const auto signal = LtcTestSignal::render (input);

    auto renderWith = [&] (juce::AudioProcessor::WrapperType wrapper, float source, bool& jammed)
    {
        auto p = TestSupport::makeProcessor (wrapper);
        prepare (*p, 48000.0, 512);
        setParam (*p, "running", 1.0f);
        setParam (*p, "jamSync", 1.0f);
        setParam (*p, "jamSyncSource", source);
        auto out = render (*p, (int) signal.size(), 512, &signal).outputs[0];
        jammed = p->jamSourceValid.load() && p->currentFrame.load() >= 180000 + 48;
        return out;
    };

    bool jammed = false;
    const auto withLtc = renderWith (juce::AudioProcessor::wrapperType_Undefined, 0.0f, jammed);
    ASSERT_TRUE (jammed);
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3 })
    {
        EXPECT_EQ (renderWith (wrapper, 2.0f, jammed), withLtc) << "wrapper " << (int) wrapper;
        EXPECT_TRUE (jammed) << "wrapper " << (int) wrapper;
    }
    renderWith (juce::AudioProcessor::wrapperType_Standalone, 2.0f, jammed);
    EXPECT_FALSE (jammed);
}
