/*
 * Tests the processor's MTC reading against a fake device set whose deliver call hands bytes to
 * the open input callback and whose nowMs sets the millisecond clock the processor reads. The
 * published atomics (packed time, valid, rate stable, rate index) are checked right after each
 * delivery. So delivery runs synchronously. Ticks drive the 250 ms time-out. Choosing a device,
 * even the same one, clears the assembled pieces and the published state, which many tests use to
 * start each round afresh. Input bytes come from the peer in MtcPeer, never from the plug-in's own
 * writer.
 */
#include "support/FakeMidiDevices.h"
#include "support/MtcPeer.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using TestSupport::FakeMidiDevices;

using Processor = TessmarLTCGeneratorAudioProcessor;
using Bytes = std::vector<uint8_t>;

namespace
{
    // The input is built by the independent MTC peer, not by the plug-in's
    // own MTC writer, whose errors the reader would share.
    std::vector<Bytes> quarterFrames (const Ltc::Timecode& t, int code)
    {
        // The drop flag of t is not passed on; the code argument alone tells the peer the rate.
        return MtcPeer::quarterFrames ({ t.hours, t.minutes, t.seconds, t.frames, code });
    }

    Bytes fullFrame (int hours, int minutes, int seconds, int frames, int code)
    {
        return MtcPeer::fullFrame ({ hours, minutes, seconds, frames, code });
    }

    struct MtcInput : ::testing::Test
    {
        FakeMidiDevices devices;
        // Uses the fake devices, so no system MIDI port is opened. Members are destroyed in
        // reverse order, so the processor goes before devices and can still close its input on
        // them.
        Processor p { devices };

        void SetUp() override
        {
            p.setMtcInputDevice ("in-1");
        }

        // Checks all four published values together, so a test cannot pass while one of them is
        // left stale.
        void expectPublished (Ltc::PackedTimecode packed, bool valid, bool stable, int rateIndex)
        {
            EXPECT_EQ (p.mtcInPacked.load(), packed);
            EXPECT_EQ (p.mtcInValid.load(), valid);
            EXPECT_EQ (p.mtcInRateStable.load(), stable);
            EXPECT_EQ (p.mtcInRateIndex.load(), rateIndex);
        }

        // The state a reset leaves: no time, not valid, not stable, rate index 5.
        void expectIdle() { expectPublished (0, false, false, 5); }

        // Sets the clock before ticking because the time-out compares the tick's time with the
        // time of the last message.
        void tickAt (uint32_t ms)
        {
            devices.nowMs = ms;
            ProcessorTestAccess::tick (p);
        }

        // With auto-detect off, a time at a code other than the chosen row's is still published
        // but marked invalid, as AcceptsOnlyTheChosenRateWithoutAutoDetection shows.
        void expectRate (int rowOfMtcFrameRate, bool autoDetect)
        {
            TestSupport::setParam (p, "mtcAutoDetect", autoDetect ? 1.0f : 0.0f);
            TestSupport::setParam (p, "mtcFrameRate", (float) rowOfMtcFrameRate);
        }
    };
}

TEST_F (MtcInput, AssemblesATimeFromQuarterFramesInAnyOrder)
{
    const Ltc::Timecode time { 10, 20, 30, 25, false };
    const auto pieces = quarterFrames (time, 3);
    const auto expected = Ltc::packTimecode (time);
    // A fixed seed gives the same 300 shuffles on every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng (20240611);

    for (int round = 0; round < 300; ++round)
    {
        p.setMtcInputDevice ("in-1"); // a device change starts from nothing
        std::array<int, 8> order;
        std::iota (order.begin(), order.end(), 0);
        std::shuffle (order.begin(), order.end(), rng);

        for (int i = 0; i < 8; ++i)
        {
            devices.deliver (pieces[(size_t) order[(size_t) i]]);
            if (i < 7)
            {
                // Any earlier publication would be a time made from fewer than eight pieces, or
                // from pieces left over from the previous round.
                ASSERT_EQ (p.mtcInPacked.load(), 0u) << "complete before all eight pieces, round " << round;
            }
        }

        // Complete at the eighth distinct piece if it is piece 7, else at the next piece 7.
        if (order[7] != 7)
        {
            ASSERT_FALSE (p.mtcInValid.load());
            devices.deliver (pieces[7]);
        }
        ASSERT_EQ (p.mtcInPacked.load(), expected) << "round " << round;
        ASSERT_TRUE (p.mtcInValid.load());
        // Code 3 input is published as rate index 5.
        ASSERT_EQ (p.mtcInRateIndex.load(), 5);
    }

    // Each later time again needs all eight pieces, in any order.
    const auto next = quarterFrames ({ 10, 20, 30, 26, false }, 3);
    devices.deliver (next[0]);
    devices.deliver (next[7]);
    EXPECT_EQ (p.mtcInPacked.load(), expected) << "pieces 0 and 7 alone complete nothing";
    for (int piece : { 3, 1, 6, 2, 5, 4 })
        devices.deliver (next[(size_t) piece]);
    // The eighth distinct piece above was 4, not 7, so only this repeated piece 7 completes the
    // time, by the same rule as the shuffled rounds.
    devices.deliver (next[7]);
    EXPECT_EQ (p.mtcInPacked.load(), Ltc::packTimecode (10, 20, 30, 26, false));
}

// MTC running across a minute boundary with one quarter frame of the first
// frame after it lost: that time is not published, and no time made of pieces
// of two times ever is (keeping the pieces of 01:58:59:29 would publish
// 01:59:00:13, 01:59:00:16, 01:59:11:00, 01:59:48:00 or 01:58:00:00).
TEST_F (MtcInput, ALostQuarterFrameNeverPublishesAMixedTime)
{
    const auto& rate = Ltc::frameRateRow (5);
    const auto first = Ltc::timecodeToFrames (1, 58, 59, 28, rate);
    const auto timeOf = [&rate] (int64_t frame) { return Ltc::packTimecode (Ltc::framesToTimecode (frame, rate)); };

    for (int lost = 0; lost < 8; ++lost)
    {
        SCOPED_TRACE (::testing::Message() << "piece " << lost << " of 01:59:00:00 lost");
        p.setMtcInputDevice ("in-1");
        std::vector<Ltc::PackedTimecode> published;

        // Runs four consecutive frames from 01:58:59:28. In the third, first + 2, one piece is
        // skipped.
        for (int64_t frame = first; frame < first + 4; ++frame)
        {
            const auto pieces = quarterFrames (Ltc::framesToTimecode (frame, rate), 3);
            for (int piece = 0; piece < 8; ++piece)
            {
                if (frame == first + 2 && piece == lost)
                    continue;
                devices.deliver (pieces[(size_t) piece]);
                const auto now = p.mtcInPacked.load();
                // Records each newly published time once. It skips zero, which means nothing is
                // published yet, and repeats of the last value, so the list holds the distinct
                // publications in order.
                if (now != 0 && (published.empty() || published.back() != now))
                    published.push_back (now);
            }
        }

        // The damaged frame never appears. The frame after it is published from its own eight
        // pieces, so no pieces left from the damaged frame were combined into it.
        EXPECT_EQ (published, (std::vector<Ltc::PackedTimecode> { timeOf (first), timeOf (first + 1), timeOf (first + 3) }));
    }
}

TEST_F (MtcInput, ReadsFullFramesFromAnyDeviceIdentifier)
{
    // Rate index 5 is expected for messages that are not read, because each case starts from a
    // reset.
    struct Case { Bytes message; bool recognised; Ltc::Timecode time; int row; };
    const Case cases[] = {
        { { 0xF0, 0x7F, 0x00, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, true, { 1, 2, 3, 4, false }, 2 },
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, true, { 1, 2, 3, 4, false }, 2 },
        { { 0xF0, 0x7F, 0x35, 0x01, 0x01, 0x0C, 0x00, 0x00, 0x05, 0xF7 }, true, { 12, 0, 0, 5, false }, 1 },
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x41, 0x0A, 0x00, 0x02, 0xF7 }, true, { 1, 10, 0, 2, true }, 3 },
        // Out-of-range fields are limited whatever the rate.
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x7F, 0x7F, 0x7F, 0x7F, 0xF7 }, true, { 23, 59, 59, 29, false }, 5 },
        // Bytes from the tenth on are not looked at.
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0x11, 0xF7 }, true, { 1, 2, 3, 4, false }, 2 },
        // Too short, user bits, non-real-time, another sub-ID, other messages.
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0xF7 }, false, {}, 5 },
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x21, 0x02, 0x03, 0x04, 0xF7 }, false, {}, 5 },
        { { 0xF0, 0x7E, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, false, {}, 5 },
        { { 0xF0, 0x7F, 0x7F, 0x06, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, false, {}, 5 },
        { { 0x90, 0x3C, 0x64 }, false, {}, 5 },
        { { 0xF8 }, false, {}, 5 },
    };

    // The clock moves 10 ms per case, so every accepted message records a new activity time and an
    // unchanged value proves the message was ignored.
    uint32_t clock = 5000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "message of " << c.message.size() << " bytes, hours byte "
                                           << (c.message.size() > 5 ? (int) c.message[5] : -1));
        // Reopening per case clears the previous time. Stable must then be false for every
        // accepted case, since each is the first time at its code.
        p.setMtcInputDevice ("in-1");
        const auto activityBefore = ProcessorTestAccess::mtcLastMessageMs (p);
        devices.nowMs = clock += 10;
        devices.deliver (c.message);

        if (c.recognised)
        {
            expectPublished (Ltc::packTimecode (c.time), true, false, c.row);
            EXPECT_EQ (ProcessorTestAccess::mtcLastMessageMs (p), clock);
        }
        else
        {
            expectIdle();
            EXPECT_EQ (ProcessorTestAccess::mtcLastMessageMs (p), activityBefore) << "an ignored message is no activity";
        }
    }
}

TEST_F (MtcInput, AcceptsOnlyTheChosenRateWithoutAutoDetection)
{
    expectRate (4, false); // "29.97 NDF": code 3
    devices.deliver (fullFrame (1, 0, 0, 0, 3));
    // Code 3 matches row 4, so the time is valid; it is published at rate index 5.
    expectPublished (Ltc::packTimecode (1, 0, 0, 0, false), true, false, 5);

    devices.deliver (fullFrame (2, 0, 0, 0, 2));
    // A time at code 2 is still stored, with its drop flag and rate index 3, but marked invalid
    // because it differs from the chosen row.
    expectPublished (Ltc::packTimecode (2, 0, 0, 0, true), false, false, 3);

    expectRate (0, false); // "23.976" expects code 0, like "24"
    devices.deliver (fullFrame (3, 0, 0, 0, 0));
    // Row 0 accepts code 0, and the published rate index is 1.
    expectPublished (Ltc::packTimecode (3, 0, 0, 0, false), true, false, 1);

    expectRate (0, true);
    // With auto-detect on, code 1 is accepted although row 0 is still chosen.
    devices.deliver (fullFrame (4, 0, 0, 0, 1));
    expectPublished (Ltc::packTimecode (4, 0, 0, 0, false), true, false, 2);
}

TEST_F (MtcInput, RateTurnsStableWithTheTwentyFourthTimeAtOneCode)
{
    for (int i = 1; i <= 24; ++i)
    {
        devices.deliver (fullFrame (0, 0, 1, i, 1));
        // Stable turns true exactly at the 24th accepted time in a row at one code, never earlier.
        ASSERT_EQ (p.mtcInRateStable.load(), i == 24) << "time " << i;
    }

    // Another code restarts the count at 1.
    for (int i = 1; i <= 24; ++i)
    {
        // A new code keeps each time valid but restarts the stable count.
        devices.deliver (fullFrame (0, 0, 2, i, 3));
        ASSERT_TRUE (p.mtcInValid.load());
        ASSERT_EQ (p.mtcInRateStable.load(), i == 24) << "time " << i << " at the new code";
    }

    // A rejected time clears the count; the next accepted one starts at 1.
    expectRate (2, false);
    // Row 2 accepts code 1 and not code 3, so this time is stored but invalid, and the code-1
    // times below count again from 1.
    devices.deliver (fullFrame (0, 0, 3, 0, 3));
    expectPublished (Ltc::packTimecode (0, 0, 3, 0, false), false, false, 5);
    for (int i = 1; i <= 24; ++i)
    {
        devices.deliver (fullFrame (0, 0, 4, i, 1));
        ASSERT_EQ (p.mtcInRateStable.load(), i == 24) << "time " << i << " after a rejected one";
    }

    // Complete times from quarter frames count the same way.
    p.setMtcInputDevice ("in-1");
    for (int i = 1; i <= 24; ++i)
    {
        for (const auto& piece : quarterFrames ({ 0, 0, 5, i, false }, 1))
            devices.deliver (piece);
        // Each time here is completed by its own eight pieces, and the 24th completion turns
        // stable.
        ASSERT_EQ (p.mtcInRateStable.load(), i == 24) << "quarter-frame time " << i;
    }
}

TEST_F (MtcInput, AQuarterFrameWithBitSevenSetStoresNothingButCountsAsActivity)
{
    // A valid time is published first so the test can show that the quarter frame below leaves it
    // untouched.
    devices.deliver (fullFrame (5, 6, 7, 8, 1));
    const auto published = p.mtcInPacked.load();

    devices.nowMs = 7777;
    // The byte after 0xF1 has bit seven set, yet the activity time still moves to 7777.
    devices.deliver ({ 0xF1, 0xF3 });
    EXPECT_EQ (ProcessorTestAccess::mtcLastMessageMs (p), 7777u);
    expectPublished (published, true, false, 2);

    // Nothing was stored: the pieces still need all eight to complete a time.
    devices.deliver ({ 0xF1, 0x70 | 0x02 });
    // A lone piece 7 cannot complete a time, so the published time stays the one the full frame
    // left.
    EXPECT_EQ (p.mtcInPacked.load(), published);
}

TEST_F (MtcInput, AcceptedInputTimesOutAfter250MillisecondsAcrossTheCounterWrap)
{
    // 0xFFFFFF80 is 128 ms before the 32-bit counter wraps. The tick at +100 comes before the
    // wrap, and the ticks at +250 and +251 come after it. The time-out must therefore measure 250
    // ms elapsed, not compare wrapped raw values.
    const uint32_t lastMessage = 0xFFFFFF80u;
    devices.nowMs = lastMessage;
    devices.deliver (fullFrame (9, 8, 7, 6, 2));
    ASSERT_TRUE (p.mtcInValid.load());

    tickAt (lastMessage + 100u);
    tickAt (lastMessage + 250u); // past the wrap of the 32-bit counter
    // At exactly 250 ms the time is still published as valid.
    expectPublished (Ltc::packTimecode (9, 8, 7, 6, true), true, false, 3);

    tickAt (lastMessage + 251u);
    // One millisecond later everything is cleared to the idle state.
    expectIdle();

    // Rejected input has no time-out: the last time stays published.
    expectRate (2, false);
    // The clock jumps back to 100. The tick 59 900 ms later still leaves the rejected time in
    // place.
    devices.nowMs = 100;
    devices.deliver (fullFrame (1, 1, 1, 1, 3));
    tickAt (60000);
    expectPublished (Ltc::packTimecode (1, 1, 1, 1, false), false, false, 5);
}

TEST_F (MtcInput, ChoosingADeviceClosesTheOldOneAndClearsTheInput)
{
    devices.nowMs = 4321;
    devices.deliver (fullFrame (1, 2, 3, 4, 1));
    ASSERT_TRUE (p.mtcInValid.load());

    // An empty identifier closes the input and opens nothing in its place.
    p.setMtcInputDevice ("");
    expectIdle();
    EXPECT_FALSE (ProcessorTestAccess::hasMidiInput (p));
    EXPECT_EQ (devices.openCallback, nullptr) << "the old device delivers nothing more";
    EXPECT_EQ (ProcessorTestAccess::mtcLastMessageMs (p), 4321u) << "the activity time is kept";
    {
        const juce::ScopedLock sl (p.deviceLock);
        EXPECT_EQ (p.mtcInDev, "");
    }

    p.setMtcInputDevice ("in-2");
    ASSERT_TRUE (ProcessorTestAccess::hasMidiInput (p));
    devices.deliver (fullFrame (1, 2, 3, 4, 1));
    EXPECT_TRUE (p.mtcInValid.load());

    // A device that does not open: none open, state cleared, identifier kept.
    p.setMtcInputDevice ("unplugged");
    EXPECT_FALSE (ProcessorTestAccess::hasMidiInput (p));
    EXPECT_EQ (devices.openCallback, nullptr);
    expectIdle();
    const juce::ScopedLock sl (p.deviceLock);
    // The lock stays held until the end of the test, while the stored identifier is read.
    EXPECT_EQ (p.mtcInDev, "unplugged");
}

TEST (MtcInputLifetime, DestroyingTheProcessorClosesItsInput)
{
    FakeMidiDevices devices;
    {
        Processor p { devices };
        p.setMtcInputDevice ("in-1");
        // The fake records the callback while an input is open, so a non-null value shows the
        // device is open.
        ASSERT_NE (devices.openCallback, nullptr);
    }
    // Leaving the scope destroyed the processor, which cleared the callback on the fake.
    EXPECT_EQ (devices.openCallback, nullptr);
}

TEST (MtcInputSystemDevices, AnIdentifierThatMatchesNoDeviceOpensNothing)
{
    // Without a fake device set, the processor looks among the system's MIDI inputs, where this
    // identifier matches nothing.
    Processor p;
    p.setMtcInputDevice ("no-such-midi-input");
    EXPECT_FALSE (ProcessorTestAccess::hasMidiInput (p));
    // A device that fails to open still leaves the reset rate index of 5.
    EXPECT_EQ (p.mtcInRateIndex.load(), 5);
    const juce::ScopedLock sl (p.deviceLock);
    EXPECT_EQ (p.mtcInDev, "no-such-midi-input");
}
