/*
 * Tests the LTC generator inside the processor: free-run output against an ideal biphase-mark
 * rendering, output level and channel routing, pause, reset and jump requests, the host frame-rate
 * table, Follow DAW, and input that cannot be used as given (non-finite level, unusable sample
 * rate, a block starting just below a frame boundary). Each test builds its own Processor,
 * prepares it, sets parameters by name and renders blocks through the harness. It then reads what
 * the processor publishes in atomics (currentFrame, generating, currentRateIndex), and the
 * free-run clock through ProcessorTestAccess. Requests are raised by writing the processor's
 * request flags before a render.
 */
#include "engine/HostTransport.h"
#include "support/ProcessorHarness.h"
#include "support/LtcTestSignal.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TestSupport;

namespace
{
    // Linear gain of the default −12 dB output level, 10^(−12/20) ≈ 0.2512. A generated sample is
    // always plus or minus this value, so tests compare samples with it exactly.
    constexpr float kMinus12Db = 0.25118864f;

    // Each Optional left empty leaves that field unset, so a case can model a host that gives no
    // samples, no seconds or no frame rate.
    juce::AudioPlayHead::PositionInfo hostAt (juce::Optional<int64_t> samples, bool playing,
                                              juce::Optional<double> seconds = {},
                                              juce::Optional<juce::AudioPlayHead::FrameRate> rate = {})
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples (samples);
        info.setTimeInSeconds (seconds);
        info.setFrameRate (rate);
        info.setIsPlaying (playing);
        return info;
    }

    // Largest absolute sample. A result of 0 means the channel stayed silent.
    float peak (const std::vector<float>& v)
    {
        float m = 0.0f;
        for (float s : v)
            m = std::max (m, std::abs (s));
        return m;
    }
}

// At 48 kHz and 25 fps a bit is exactly 24 samples, so the output must equal
// an ideal biphase-mark rendering of consecutive frames, sample for sample.
TEST (Generator, FreeRunMatchesIdealBiphaseMarkFromTheStartTime)
{
    Processor p;
    prepare (p, 48000.0, 300);
    setStartTime (p, 10, 0, 59, 20);
    setParam (p, "running", 1.0f);

    // At 48 kHz and 25 fps a frame is 48000 / 25 = 1920 samples. Blocks of 300 do not divide it,
    // so the output must not depend on where blocks fall.
    const auto out = render (p, 1920 * 12, 300).outputs;

    LtcTestSignal::Options ideal;
    ideal.firstFrame = Ltc::timecodeToFrames (10, 0, 59, 20, Ltc::frameRateRow (2));
    ideal.frameCount = 12;
    ideal.amplitude = kMinus12Db;
    EXPECT_EQ (out[0], LtcTestSignal::render (ideal));
    EXPECT_EQ (out[1], out[0]);
    EXPECT_EQ (out[0][0], -kMinus12Db); // a frame starts low
    // After 12 whole frames the published frame is the next one to be sent.
    EXPECT_EQ (p.currentFrame.load(), ideal.firstFrame + 12);
    EXPECT_TRUE (p.generating.load());
    // The free-run clock counts samples since the start time: 12 × 1920.
    EXPECT_DOUBLE_EQ (ProcessorTestAccess::freeRunClock (p), 1920.0 * 12);
}

TEST (Generator, OutputLevelFollowsTheParameter)
{
    // −60 dB gives 10^(−3) = 0.001. The square biphase wave makes every sample's magnitude equal
    // the gain.
    for (const auto& [db, expected] : { std::pair { -12.0f, kMinus12Db }, { 0.0f, 1.0f }, { -60.0f, 0.001f } })
    {
        Processor p;
        prepare (p, 48000.0, 256);
        setParam (p, "running", 1.0f);
        setParam (p, "outputLevelDb", db);
        const auto out = render (p, 256, 256).outputs;
        for (float s : out[0])
            ASSERT_EQ (std::abs (s), expected) << db << " dB";
    }
}

TEST (Generator, ChannelMaskSelectsOutputs)
{
    juce::AudioProcessor::BusesLayout wide;
    wide.inputBuses.add (juce::AudioChannelSet::mono());
    wide.outputBuses.add (juce::AudioChannelSet::discreteChannels (64));

    // Bit n of mask routes LTC to output channel n. outputs is the layout's channel count, 2 for
    // the default stereo layout.
    struct Case { uint64_t mask; int outputs; std::vector<int> carrying; };
    const Case cases[] = {
        { 3, 2, { 0, 1 } },
        { 0, 2, {} },
        { 2, 2, { 1 } },
        { ~uint64_t { 0 } << 1, 2, { 1 } },            // bits above the channel count are ignored
        { (uint64_t { 1 } << 63) | 5, 64, { 0, 2, 63 } },
    };
    for (const auto& c : cases)
    {
        Processor p;
        if (c.outputs == 64)
        {
            ASSERT_TRUE (p.setBusesLayout (wide));
        }
        prepare (p, 48000.0, 128);
        ProcessorTestAccess::routeLtcToOutputs (p, c.mask);
        setParam (p, "running", 1.0f);
        const auto out = render (p, 512, 128).outputs;

        EXPECT_TRUE (p.generating.load());
        for (int ch = 0; ch < c.outputs; ++ch)
        {
            const bool expected = std::find (c.carrying.begin(), c.carrying.end(), ch) != c.carrying.end();
            EXPECT_EQ (peak (out[(size_t) ch]), expected ? kMinus12Db : 0.0f) << "mask " << c.mask << " channel " << ch;
            if (expected)
            {
                // All carrying channels hold the same samples as the first one.
                EXPECT_EQ (out[(size_t) ch], out[(size_t) c.carrying.front()]);
            }
        }
    }
}

TEST (Generator, PausedIsSilentAndFollowsTheStartTime)
{
    Processor p;
    prepare (p, 48000.0, 480);
    setParam (p, "running", 1.0f);
    render (p, 1920 * 3, 480);
    setParam (p, "running", 0.0f);

    std::vector<float> input (4800, 0.7f); // input shares the buffer: never passed through
    const auto out = render (p, 4800, 480, &input).outputs;
    EXPECT_EQ (peak (out[0]), 0.0f);
    EXPECT_EQ (peak (out[1]), 0.0f);
    EXPECT_FALSE (p.generating.load());
    // Three frames ran from a start time of 0. Pausing keeps the frame reached.
    EXPECT_EQ (p.currentFrame.load(), 3);

    setStartTime (p, 1, 0, 0, 0);
    render (p, 480, 480);
    // While paused the published frame is the new start time plus the elapsed frames: 1:00:00:00
    // at 25 fps is 90000, plus 3.
    EXPECT_EQ (p.currentFrame.load(), 90003);

    setParam (p, "frameRate", 5.0f); // start frame limited to the rate's last frame
    setStartTime (p, 0, 0, 1, 59);
    render (p, 480, 480);
    EXPECT_EQ (p.currentRateIndex.load(), 5);
    // Row 5 runs at 30 fps, so frame 59 is limited to 29. The start is 30 + 29 = 59, and with 3
    // elapsed frames the result is 62.
    EXPECT_EQ (p.currentFrame.load(), 30 + 29 + 3);
}

TEST (Generator, ResetAndJumpRequests)
{
    Processor p;
    prepare (p, 48000.0, 480);
    setStartTime (p, 0, 0, 10, 0);
    setParam (p, "running", 1.0f);
    render (p, 1920 * 5, 480);
    // 0:00:10:00 at 25 fps is frame 250, and five frames have run.
    ASSERT_EQ (p.currentFrame.load(), 255);

    p.jumpTargetFrame = 1000;
    p.jumpRequested = true;
    render (p, 480, 480);
    EXPECT_FALSE (p.jumpRequested.load());
    // The jump puts the clock (1000 − 250) frames past the start, then this block's 480 samples
    // run on. That is less than a frame, so the published frame stays 1000.
    EXPECT_DOUBLE_EQ (ProcessorTestAccess::freeRunClock (p), (1000 - 250) * 1920.0 + 480);
    EXPECT_EQ (p.currentFrame.load(), 1000);

    p.jumpTargetFrame = 3; // before the start time: lands on the start time
    p.jumpRequested = true;
    render (p, 480, 480);
    EXPECT_EQ (p.currentFrame.load(), 250);

    // Reset and jump together: the reset now, the jump one block later.
    render (p, 1920 * 4, 480);
    p.jumpTargetFrame = 400;
    p.jumpRequested = true;
    p.resetRequested = true;
    render (p, 480, 480);
    EXPECT_FALSE (p.resetRequested.load());
    EXPECT_TRUE (p.jumpRequested.load());
    // The reset returns the frame to the start time and clears its flag, while the jump flag stays
    // set for the next block.
    EXPECT_EQ (p.currentFrame.load(), 250);
    render (p, 480, 480);
    EXPECT_FALSE (p.jumpRequested.load());
    EXPECT_EQ (p.currentFrame.load(), 400);

    // A target no frame count can hold (writers never send one) restarts the
    // clock at the start time, and it runs on from there.
    p.jumpTargetFrame = std::numeric_limits<int64_t>::max();
    p.jumpRequested = true;
    render (p, 1920 * 2, 480);
    // Restarted at 250, the clock runs two 1920-sample frames.
    EXPECT_EQ (p.currentFrame.load(), 252);

    // A request is taken even while paused, and shows in the published frame.
    setParam (p, "running", 0.0f);
    p.resetRequested = true;
    render (p, 480, 480);
    EXPECT_EQ (p.currentFrame.load(), 250);
    // A reset while paused zeroes the clock, so the published frame is the start time.
    EXPECT_DOUBLE_EQ (ProcessorTestAccess::freeRunClock (p), 0.0);
}

TEST (Generator, HostFrameRateTable)
{
    using FR = juce::AudioPlayHead::FrameRate;
    struct Case { FR rate; int row; };
    // From this table: 24 fps with pull-down gives row 0 and plain 24 gives row 1, with drop
    // ignored. 25 gives row 2 whatever its flags. 30 gives row 3 with pull-down and drop, row 4
    // with pull-down alone, and row 5 without pull-down. 60 maps like 30, and any other base rate
    // falls back to the second argument.
    const Case cases[] = {
        { FR().withBaseRate (24).withPullDown(), 0 },
        { FR().withBaseRate (24).withDrop(), 1 },
        { FR().withBaseRate (25).withDrop().withPullDown(), 2 },
        { FR().withBaseRate (30).withPullDown().withDrop(), 3 },
        { FR().withBaseRate (30).withPullDown(), 4 },
        { FR().withBaseRate (30).withDrop(), 5 },
        { FR().withBaseRate (60).withPullDown().withDrop(), 3 },
        { FR().withBaseRate (60), 5 },
        { FR().withBaseRate (48), 1 },  // unknown: the parameter's row (here 1)
        { FR(), 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Ltc::rowForHostFrameRate (c.rate, 1), c.row) << c.rate.getBaseRate();

    Processor p;
    prepare (p, 48000.0, 480);
    FakePlayHead head;
    p.setPlayHead (&head);
    setParam (p, "runMode", 1.0f);
    head.position = hostAt (0, true, {}, FR().withBaseRate (30).withPullDown().withDrop());
    render (p, 480, 480);
    EXPECT_EQ (p.currentRateIndex.load(), 3);
    head.position = hostAt (0, true, {}, FR().withBaseRate (48));
    render (p, 480, 480);
    // Inside the processor an unknown host rate falls back to the frameRate parameter, left here
    // at its default row 2.
    EXPECT_EQ (p.currentRateIndex.load(), 2);
}

TEST (Generator, FollowDawPositionAndTransport)
{
    Processor p;
    prepare (p, 48000.0, 480);
    FakePlayHead head;
    p.setPlayHead (&head);
    setParam (p, "runMode", 1.0f);
    // Start time 1:00:00:00 is frame 90000. 480000 samples at 48 kHz is 10 s, or 250 frames, which
    // gives 90250.
    setStartTime (p, 1, 0, 0, 0);

    struct Case { juce::AudioPlayHead::PositionInfo info; int64_t frame; bool generating; const char* what; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { hostAt (480000, true), 90250, true, "10 s in samples, playing" },
        { hostAt (480000, false), 90250, false, "stopped" },
        { hostAt ({}, true, 10.0), 90250, true, "seconds when samples are missing" },
        { hostAt (480000, true, 99.0), 90250, true, "samples win over seconds" },
        { hostAt ({}, true, nan), 90000, true, "NaN seconds count as 0" },
        { hostAt ({}, true, inf), 90000, true, "infinite seconds count as 0" },
        { hostAt ({}, true, 1.0e300), 90000, true, "seconds beyond any frame count count as 0" },
        { hostAt ({}, true), 90000, true, "no time at all" },
        { hostAt (-1920, true), 89999, true, "pre-roll before the start" },
    };
    for (const auto& c : cases)
    {
        head.position = c.info;
        // Both requests are raised before every case to show Follow DAW clears them without acting
        // on them.
        p.resetRequested = true;
        p.jumpRequested = true;
        const auto out = render (p, 480, 480).outputs;
        EXPECT_EQ (p.currentFrame.load(), c.frame) << c.what;
        EXPECT_EQ (p.generating.load(), c.generating) << c.what;
        EXPECT_EQ (peak (out[0]), c.generating ? kMinus12Db : 0.0f) << c.what;
        EXPECT_FALSE (p.resetRequested.load() || p.jumpRequested.load()) << c.what << ": requests are dropped";
    }
    EXPECT_DOUBLE_EQ (ProcessorTestAccess::freeRunClock (p), 0.0); // Follow DAW keeps no clock of its own

    // The play head exists but reports no position: output stops and the frame returns to the
    // start time.
    head.position = {}; // a play head without a position
    render (p, 480, 480);
    EXPECT_FALSE (p.generating.load());
    EXPECT_EQ (p.currentFrame.load(), 90000);
    p.setPlayHead (nullptr);
    render (p, 480, 480);
    EXPECT_FALSE (p.generating.load());
}

TEST (Generator, NonFiniteOutputLevelUsesTheDefault)
{
    Processor p;
    auto* level = p.parameters.getParameter ("outputLevelDb");
    // The default is stored normalised, so it is converted back to dB before the check.
    const float defaultDb = level->convertFrom0to1 (level->getDefaultValue());
    ASSERT_EQ (defaultDb, -12.0f);

    prepare (p, 48000.0, 256);
    setParam (p, "running", 1.0f);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        // Storing into the raw value skips the parameter's range, so NaN and ±infinity reach
        // processBlock.
        p.parameters.getRawParameterValue ("outputLevelDb")->store (bad); // as a misbehaving host could leave it
        const auto out = render (p, 256, 256).outputs;
        for (float s : out[0])
            ASSERT_EQ (std::abs (s), kMinus12Db) << bad;
    }
}

// Input that shares the buffer must never reach the outputs, even when the
// block cannot be processed at all.
TEST (Generator, UnusableSampleRateClearsOutputs)
{
    // Zero, negative, NaN and infinite sample rates each go through prepare and one render.
    for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        Processor p;
        prepare (p, rate, 64);
        setParam (p, "running", 1.0f);
        // A nonzero input makes any pass-through visible in the outputs.
        std::vector<float> input (64, 0.5f);
        const auto out = render (p, 64, 64, &input).outputs;
        EXPECT_EQ (peak (out[0]), 0.0f) << rate;
        EXPECT_EQ (peak (out[1]), 0.0f) << rate;
        EXPECT_FALSE (p.generating.load());
    }
}

// A block may start a hair before a frame boundary, where rounding would put
// the bit index at 80: it must be bit 79, finished by the block's first sample.
TEST (Generator, BlockStartingAtTheVeryEndOfAFrame)
{
    // At 44.1 kHz and 29.97 fps such a position lies just below the first frame boundary.
    const double spf = 44100.0 / (30000.0 / 1001.0);
    // 44100 / (30000 / 1001) ≈ 1471.47 samples per frame, so a bit is about 18.39 samples.
    const double spb = spf / 80;
    double position = -1.0;
    int64_t frame = 0;
    // Steps down from each of the first 999 frame boundaries by up to three ULPs. It keeps the
    // first value that floor still puts in frame k − 1 but whose offset divided by spb comes out
    // at 80 or more through rounding.
    for (int64_t k = 1; k < 1000 && position < 0.0; ++k)
    {
        double candidate = k * spf;
        for (int step = 0; step < 3 && position < 0.0; ++step)
        {
            candidate = std::nextafter (candidate, 0.0);
            const auto offset = (int64_t) std::floor (candidate / spf);
            if (offset == k - 1 && (candidate - (double) offset * spf) / spb >= 80.0)
            {
                position = candidate;
                frame = offset;
            }
        }
    }
    ASSERT_GE (position, 0.0) << "no such position found";

    Processor p;
    prepare (p, 44100.0, 4);
    // Row 3 is 29.97 fps with drop, as the table above maps it.
    setParam (p, "frameRate", 3.0f);
    setParam (p, "running", 1.0f);
    // The clock is placed on the found position, so the first rendered sample lies just below the
    // boundary.
    ProcessorTestAccess::putFreeRunClockAt (p, position);
    const auto out = render (p, 4, 4).outputs;
    EXPECT_EQ (out[0][0], kMinus12Db);  // second half of bit 79, a 1
    EXPECT_EQ (out[0][1], -kMinus12Db); // the next frame starts low
    // The four samples cross the boundary, so the frame reached is the next one.
    EXPECT_EQ (p.currentFrame.load(), frame + 1);
}
