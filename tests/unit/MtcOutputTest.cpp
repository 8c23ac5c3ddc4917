#include "support/FakeMidiDevices.h"
#include "support/ProcessorHarness.h"
#include "support/MtcPeer.h"
#include "support/ProcessorTestAccess.h"

#include "engine/MtcMessages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

using TestSupport::FakeMidiDevices;

using Processor = TessmarLTCGeneratorAudioProcessor;
using Bytes = std::vector<uint8_t>;

namespace
{
    bool isFullFrame (const Bytes& m) { return m.size() == 10 && m[0] == 0xF0; }

    // A time at a rate code for the independent MTC peer, which builds the
    // messages the output is compared with.
    MtcPeer::Time peerTime (const Ltc::Timecode& t, int code) { return { t.hours, t.minutes, t.seconds, t.frames, code }; }

    int countFullFrames (const std::vector<Bytes>& messages)
    {
        int n = 0;
        for (auto& m : messages)
            n += isFullFrame (m) ? 1 : 0;
        return n;
    }

    double eighthMs (int row) { return 1000.0 / Ltc::frameRateRow (row).fps * 0.125; }

    struct MtcOutput : ::testing::Test
    {
        FakeMidiDevices devices;
        Processor p { devices };

        void SetUp() override
        {
            p.setMtcOutputDevice ("out-1");
        }

        void generate (int64_t frame, int row)
        {
            p.currentFrame.store (frame);
            p.currentRateIndex.store (row);
            p.generating.store (true);
        }

        std::vector<Bytes> tickAt (uint32_t ms)
        {
            devices.nowMs = ms;
            ProcessorTestAccess::tick (p);
            return devices.takeSent();
        }
    };

    struct ByteExample
    {
        int hours, minutes, seconds, frames, row;
        Bytes fullFrame;
        Bytes quarterFrameData;
    };

    const ByteExample kByteExamples[] = {
        { 1, 2, 3, 4, 2, { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 },
          { 0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x72 } },
        { 10, 20, 30, 25, 5, { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x6A, 0x14, 0x1E, 0x19, 0xF7 },
          { 0x09, 0x11, 0x2E, 0x31, 0x44, 0x51, 0x6A, 0x76 } },
        { 10, 20, 30, 25, 4, { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x6A, 0x14, 0x1E, 0x19, 0xF7 },
          { 0x09, 0x11, 0x2E, 0x31, 0x44, 0x51, 0x6A, 0x76 } },
        { 23, 59, 59, 29, 3, { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x57, 0x3B, 0x3B, 0x1D, 0xF7 },
          { 0x0D, 0x11, 0x2B, 0x33, 0x4B, 0x53, 0x67, 0x75 } },
        { 1, 2, 3, 4, 1, { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0xF7 },
          { 0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x70 } },
        { 1, 2, 3, 4, 0, { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0xF7 },
          { 0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x70 } },
    };
}

TEST_F (MtcOutput, SendsTheFullFrameAndEightPiecesAtEighthsOfTheFrame)
{
    for (const auto& e : kByteExamples)
    {
        SCOPED_TRACE (::testing::Message() << "row " << e.row << " " << e.hours << ":" << e.minutes);
        p.generating.store (false);
        tickAt (0); // inactive: the next active tick starts output afresh

        const auto& rate = Ltc::frameRateRow (e.row);
        const auto frame = Ltc::timecodeToFrames (e.hours, e.minutes, e.seconds, e.frames, rate);
        generate (frame, e.row);

        const uint32_t start = 1000;
        EXPECT_EQ (tickAt (start), (std::vector<Bytes> { e.fullFrame, { 0xF1, e.quarterFrameData[0] } }));

        for (int piece = 1; piece < 8; ++piece)
        {
            // A millisecond before the piece falls due, then just after.
            const double due = piece * eighthMs (e.row);
            EXPECT_TRUE (tickAt (start + (uint32_t) std::ceil (due - 1.0e-6) - 1).empty()) << "piece " << piece;
            EXPECT_EQ (tickAt (start + (uint32_t) std::floor (due + 1.0e-6) + 1),
                       (std::vector<Bytes> { { 0xF1, e.quarterFrameData[(size_t) piece] } }));
        }
        EXPECT_TRUE (tickAt (start + 38).empty());

        // The next frame starts again at piece 0, without a full frame.
        p.currentFrame.store (frame + 1);
        const auto next = Ltc::framesToTimecode (frame + 1, rate);
        const auto code = Ltc::Mtc::codeForRow (e.row);
        EXPECT_EQ (tickAt (start + 42), (std::vector<Bytes> { { 0xF1, MtcPeer::quarterFrameData (peerTime (next, code), 0) } }));
    }
}

// The generator's frame advancing exactly at frame boundaries, the timer
// ticking on a fake clock: every frame gets its eight pieces in order, each at
// the first tick after its eighth of the frame period.
TEST_F (MtcOutput, PacesEightPiecesPerFramePeriod)
{
    struct Case { int row; uint32_t tickMs; };
    for (const auto c : { Case { 2, 4 }, Case { 2, 1 }, Case { 5, 1 }, Case { 3, 1 } })
    {
        SCOPED_TRACE (::testing::Message() << "row " << c.row << ", tick " << c.tickMs << " ms");
        p.generating.store (false);
        tickAt (0);

        const double fps = Ltc::frameRateRow (c.row).fps;
        const int64_t base = 54000;
        const uint32_t t0 = 10000;
        std::map<int64_t, std::vector<std::pair<uint32_t, uint8_t>>> piecesByFrame;
        std::map<int64_t, uint32_t> registeredAt;
        int fullFrames = 0;

        for (uint32_t t = t0; t < t0 + 2000; t += c.tickMs)
        {
            const auto frame = base + (int64_t) std::floor ((t - t0) * fps / 1000.0);
            generate (frame, c.row);
            if (registeredAt.count (frame) == 0)
                registeredAt[frame] = t;
            for (auto& m : tickAt (t))
            {
                if (isFullFrame (m))
                    ++fullFrames;
                else
                    piecesByFrame[frame].push_back ({ t, m[1] });
            }
        }

        EXPECT_EQ (fullFrames, 1);
        ASSERT_GT (piecesByFrame.size(), 40u);
        const int code = Ltc::Mtc::codeForRow (c.row);
        piecesByFrame.erase (std::prev (piecesByFrame.end())); // cut short by the end of the run

        for (const auto& [frame, pieces] : piecesByFrame)
        {
            ASSERT_EQ (pieces.size(), 8u) << "frame " << frame;
            const auto t = Ltc::framesToTimecode (frame, Ltc::frameRateRow (c.row));
            for (int piece = 0; piece < 8; ++piece)
            {
                const auto [sentAt, data] = pieces[(size_t) piece];
                EXPECT_EQ (data, MtcPeer::quarterFrameData (peerTime (t, code), piece));
                const double due = registeredAt[frame] + piece * eighthMs (c.row);
                EXPECT_GE (sentAt, due);
                EXPECT_LT (sentAt, due + c.tickMs);
            }
        }
    }
}

// A frame that ends before all its pieces went out: on plain running its
// remaining pieces go out first, in the same tick as the next frame's piece 0;
// on a relocation they are dropped and the full frame comes first.
TEST_F (MtcOutput, UnsentPiecesGoOutBeforeTheNextFrame)
{
    struct Case { int64_t step; bool fullFrame; };
    for (const auto c : { Case { 1, false }, Case { 5, true }, Case { -1, true } })
    {
        SCOPED_TRACE (::testing::Message() << "frame step " << c.step);
        p.generating.store (false);
        tickAt (0);

        const int row = 5, code = 3;
        const auto& rate = Ltc::frameRateRow (row);
        const int64_t frame = Ltc::timecodeToFrames (1, 59, 59, 29, rate);
        generate (frame, row);
        ASSERT_EQ (tickAt (1000).size(), 2u); // full frame and piece 0
        ASSERT_EQ (tickAt (1009).size(), 2u); // pieces 1 and 2

        p.currentFrame.store (frame + c.step);
        const auto oldTime = Ltc::framesToTimecode (frame, rate);
        const auto newTime = Ltc::framesToTimecode (frame + c.step, rate);
        std::vector<Bytes> expected;
        if (c.fullFrame)
        {
            expected.push_back (MtcPeer::fullFrame (peerTime (newTime, code)));
        }
        else
        {
            for (int piece = 3; piece < 8; ++piece)
                expected.push_back ({ 0xF1, MtcPeer::quarterFrameData (peerTime (oldTime, code), piece) });
        }
        expected.push_back ({ 0xF1, MtcPeer::quarterFrameData (peerTime (newTime, code), 0) });
        EXPECT_EQ (tickAt (1013), expected);
    }
}

// Without block details (or in blocks shorter than a frame) only 0 and +1
// are running; a host block longer than one frame may move the frame further
// between two ticks, up to 1 + ceil(block × fps ÷ sample rate).
TEST_F (MtcOutput, JumpRuleSendsAFullFrameOnRelocation)
{
    struct Step { int64_t delta; bool fullFrame; };
    struct Case { double sampleRate; int blockSize; std::vector<Step> steps; };
    const Case cases[] = {
        { 0.0, 0, { { 0, false }, { 1, false }, { 2, true }, { -1, true }, { 0, false }, { 1, false } } },
        { 48000.0, 512, { { 1, false }, { 2, false }, { 3, true }, { -1, true } } },
        { 48000.0, 2048, { { 1, false }, { 2, false }, { 3, false }, { 4, true }, { -1, true } } },
    };

    uint32_t now = 1000;
    for (const auto& c : cases)
    {
        TestSupport::prepare (p, c.sampleRate, c.blockSize);
        int64_t frame = 90000;
        generate (frame, 5);
        EXPECT_EQ (countFullFrames (tickAt (now += 4)), 1) << "output starts with a full frame";

        for (const auto& s : c.steps)
        {
            frame += s.delta;
            p.currentFrame.store (frame);
            EXPECT_EQ (countFullFrames (tickAt (now += 4)), s.fullFrame ? 1 : 0)
                << "step " << s.delta << " with " << c.blockSize << "-sample blocks";
        }
        p.generating.store (false);
        tickAt (now += 4);
    }
}

TEST_F (MtcOutput, RestartsWithAFullFrame)
{
    generate (5000, 2);
    EXPECT_EQ (countFullFrames (tickAt (100)), 1);
    EXPECT_EQ (countFullFrames (tickAt (104)), 0);

    TestSupport::setParam (p, "mtcOutput", 0.0f);
    EXPECT_TRUE (tickAt (108).empty());
    TestSupport::setParam (p, "mtcOutput", 1.0f);
    EXPECT_EQ (countFullFrames (tickAt (112)), 1) << "output turned off and on";

    p.generating.store (false);
    EXPECT_TRUE (tickAt (116).empty());
    p.generating.store (true);
    EXPECT_EQ (countFullFrames (tickAt (120)), 1) << "generation stopped and started";

    p.setMtcOutputDevice ("out-1");
    EXPECT_EQ (countFullFrames (tickAt (124)), 1) << "output device chosen again";
}

TEST_F (MtcOutput, FrameNumbersAtTheLimitsOfSixtyFourBits)
{
    generate (std::numeric_limits<int64_t>::max(), 3);
    EXPECT_EQ (countFullFrames (tickAt (100)), 1);
    p.currentFrame.store (std::numeric_limits<int64_t>::min());
    EXPECT_EQ (countFullFrames (tickAt (104)), 1);
    p.currentFrame.store (std::numeric_limits<int64_t>::min() + 1);
    EXPECT_EQ (countFullFrames (tickAt (108)), 0);
}

TEST_F (MtcOutput, NothingIsSentWithoutAnOpenDevice)
{
    p.setMtcOutputDevice ("");
    generate (1000, 2);
    EXPECT_TRUE (tickAt (100).empty());

    // A device that does not open: none is open, the identifier stays.
    p.setMtcOutputDevice ("gone");
    EXPECT_FALSE (ProcessorTestAccess::hasMidiOutput (p));
    {
        const juce::ScopedLock sl (p.deviceLock);
        EXPECT_EQ (p.mtcOutDev, "gone");
    }
    EXPECT_TRUE (tickAt (104).empty());

    // Once a device opens, output begins with a full frame.
    p.setMtcOutputDevice ("out-2");
    ASSERT_TRUE (ProcessorTestAccess::hasMidiOutput (p));
    const auto sent = tickAt (108);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_TRUE (isFullFrame (sent[0]));
}

// A host block of 2048 samples at 48 kHz is longer than a 30 fps frame: the
// generated frame moves by 1 or 2 per block. That is plain running, and
// receivers must not be told to relocate.
TEST_F (MtcOutput, LongHostBlocksDoNotSendSpuriousFullFrames)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 2048;
    TestSupport::prepare (p, sampleRate, blockSize);

    const double blockMs = blockSize * 1000.0 / sampleRate;
    const int64_t base = 108000;
    int64_t samples = 0, lastFrame = base;
    double nextBlockAt = 0.0;
    int fullFrames = 0, piecesZero = 0, framesSeen = 0, stepsOfTwo = 0;
    MtcPeer::Receiver receiver;

    generate (base, 5);
    for (uint32_t t = 0; t < 10000; t += 4)
    {
        // The audio thread publishes the frame of each block as it runs.
        while (nextBlockAt <= t)
        {
            const auto frame = base + (int64_t) std::floor ((double) samples * 30.0 / sampleRate);
            stepsOfTwo += frame - lastFrame == 2 ? 1 : 0;
            if (frame != lastFrame || framesSeen == 0)
                ++framesSeen;
            lastFrame = frame;
            p.currentFrame.store (frame);
            samples += blockSize;
            nextBlockAt += blockMs;
        }

        for (auto& m : tickAt (1000 + t))
        {
            receiver.receive (m);
            fullFrames += isFullFrame (m) ? 1 : 0;
            piecesZero += (m.size() == 2 && (m[1] >> 4) == 0) ? 1 : 0;
        }
    }

    EXPECT_GT (stepsOfTwo, 30) << "the blocks must really step the frame by 2";
    EXPECT_EQ (receiver.brokenSequences, 0) << "every frame the timer saw went out whole";
    EXPECT_GE (receiver.times.size() + 1, (size_t) framesSeen);
    EXPECT_EQ (fullFrames, 1) << "only the start of output sends a full frame";
    EXPECT_EQ (piecesZero, framesSeen) << "every frame still begins with its piece 0";
}

// The generator running for a minute in host blocks while the timer ticks
// every 4 ms, on time or up to 3 ms late, on a simulated clock: a strict
// receiver gets every frame the generator ran through as a complete time, in
// order, from eight pieces per frame and nothing else. (Restarting each frame
// at piece 0 lost piece 7 of most frames at 24 and 30 fps, and some at 25.)
TEST (MtcOutputRun, EveryGeneratedFrameArrivesAsACompleteTime)
{
    // A minute of simulated time; a quarter of it in the much slower sanitizer trees.
    constexpr double kRunMs = TestSupport::kSanitizerBuild ? 15000.0 : 60000.0;
    constexpr double kTickMs = 4.0;
    constexpr uint32_t kClockStart = 0xFFFF0000u; // the millisecond counter wraps during the run
    const int expectedType[Ltc::kNumFrameRates] = { 0, 0, 1, 2, 3, 3 };

    struct Case { int row; double sampleRate; int blockSize; double maxLateMs; };
    std::vector<Case> cases;
    for (int row = 0; row < Ltc::kNumFrameRates; ++row)
        for (double sampleRate : { 44100.0, 48000.0 })
            for (int blockSize : { 32, 480 })
                for (double maxLateMs : { 0.0, 3.0 })
                    cases.push_back ({ row, sampleRate, blockSize, maxLateMs });

    std::mt19937 rng (0x4D5443);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "row " << c.row << ", " << c.sampleRate << " Hz, blocks of "
                                           << c.blockSize << ", timer up to " << c.maxLateMs << " ms late");
        FakeMidiDevices devices; // outlives the processor, which closes its ports on destruction
        Processor p { devices };
        p.setMtcOutputDevice ("out-1");
        TestSupport::prepare (p, c.sampleRate, c.blockSize);
        TestSupport::setParam (p, "frameRate", (float) c.row);
        TestSupport::setStartTime (p, 23, 58, 58, 0); // crosses a drop-frame minute; hours use piece 7
        TestSupport::setParam (p, "running", 1.0f);

        juce::AudioBuffer<float> buffer (2, c.blockSize);
        juce::MidiBuffer midi;
        MtcPeer::Receiver receiver;
        std::uniform_real_distribution<double> lateness (0.0, c.maxLateMs);

        const double blockMs = c.blockSize * 1000.0 / c.sampleRate;
        double nextBlockMs = 0.0;
        int tick = 0;
        double nextTickMs = lateness (rng);
        int64_t firstFrame = -1, lastFrame = -1, tickedFrame = -1;
        int mostPiecesInATick = 0;

        while (nextBlockMs < kRunMs || nextTickMs < kRunMs)
        {
            if (nextBlockMs <= nextTickMs)
            {
                buffer.clear();
                p.processBlock (buffer, midi);
                const auto frame = p.currentFrame.load();
                ASSERT_TRUE (lastFrame < 0 || frame == lastFrame || frame == lastFrame + 1) << "at " << nextBlockMs << " ms";
                lastFrame = frame;
                nextBlockMs += blockMs;
                continue;
            }

            devices.nowMs = kClockStart + (uint32_t) nextTickMs;
            tickedFrame = p.currentFrame.load();
            if (firstFrame < 0)
                firstFrame = tickedFrame;
            ProcessorTestAccess::tick (p);
            int pieces = 0;
            for (const auto& m : devices.takeSent())
            {
                receiver.receive (m);
                pieces += m.size() == 2 ? 1 : 0;
            }
            mostPiecesInATick = std::max (mostPiecesInATick, pieces);
            nextTickMs = ++tick * kTickMs + lateness (rng);
        }

        // Every frame from the first tick's to the one before the last tick's
        // is due; the last one may still be on its way.
        const auto framesDue = (size_t) (tickedFrame - firstFrame);
        ASSERT_GT (framesDue, (size_t) (kRunMs * 0.0235));
        ASSERT_GE (receiver.times.size(), framesDue);
        ASSERT_LE (receiver.times.size(), framesDue + 1);
        EXPECT_EQ (receiver.brokenSequences, 0);
        EXPECT_EQ (receiver.quarterFrames, 8 * (int) receiver.times.size() + receiver.piecesPending());
        EXPECT_LE (mostPiecesInATick, 4) << "pieces are paced, not sent in bursts";

        ASSERT_EQ (receiver.fullFrames.size(), 1u) << "only the start of output sends a full frame";
        MtcPeer::Time expected { 23, 58, 58, 0, expectedType[c.row] };
        EXPECT_EQ (receiver.fullFrames[0], expected);
        for (size_t i = 0; i < receiver.times.size(); ++i, expected = MtcPeer::nextLabel (expected))
            ASSERT_EQ (receiver.times[i], expected) << "time " << i << " of " << receiver.times.size();
    }
}

TEST (MtcOutputSystemDevices, AnIdentifierThatMatchesNoDeviceOpensNothing)
{
    Processor p;
    p.setMtcOutputDevice ("no-such-midi-output");
    EXPECT_FALSE (ProcessorTestAccess::hasMidiOutput (p));
    const juce::ScopedLock sl (p.deviceLock);
    EXPECT_EQ (p.mtcOutDev, "no-such-midi-output");
}
