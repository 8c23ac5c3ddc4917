// What the bridge sends, read off the wire: by a plain UDP socket decoded
// byte by byte, and by liblo's oscdump as an independent peer.
#include "support/OscPeer.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

using Processor = TessmarLTCGeneratorAudioProcessor;
using Lines = std::vector<std::string>;

namespace
{
    // Each test gets a standalone processor, because only that wrapper has a bridge, and a bound
    // UDP peer for the bridge to send to. Members are initialised in declaration order, so
    // processor must stay above bridge, which dereferences it.
    class OscOutput : public ::testing::Test
    {
    protected:
        std::unique_ptr<Processor> processor = TestSupport::makeStandaloneProcessor();
        Ltc::OscManager& bridge = *ProcessorTestAccess::oscBridge (*processor);
        OscPeer::UdpSocket peer;

        // Applies a loopback configuration aimed at port. A failing ASSERT here returns only from
        // sendTo, so the calling test keeps running even when the send side did not open.
        void sendTo (int port, int formatIndex = 0, juce::String rootName = "admin")
        {
            auto c = OscPeer::loopbackConfig (port);
            c.formatIndex = formatIndex;
            c.rootName = rootName;
            bridge.setConfig (c);
            ASSERT_TRUE (bridge.isSending());
        }

        void SetUp() override
        {
            ASSERT_TRUE (peer.isBound());
            sendTo (peer.port());
        }

        // Sets the atomics the timer reads; locked is published through jamSourceValid.
        void generate (int64_t frame, int rateRow, bool locked = false)
        {
            processor->currentFrame = frame;
            processor->currentRateIndex = rateRow;
            processor->jamSourceValid = locked;
            processor->generating = true;
        }

        // One tick of the bridge's timer, then what reached the peer.
        Lines tick()
        {
            bridge.timerCallback();
            return peer.receiveDescribed();
        }
    };
}

TEST_F (OscOutput, SendsOnFrameChangeAndOneFinalSetWhenGenerationStops)
{
    // Row 2 counts 25 frames a second: frame 100 below comes out as 0 0 4 0.
    generate (0, 2);
    const Lines firstSet {
        "/admin/smpte/timecode iiii 0 0 0 0", "/admin/smpte/frameRate i 2",
        "/admin/smpte/running i 1", "/admin/smpte/locked i 0",
    };
    EXPECT_EQ (tick(), firstSet);
    EXPECT_EQ (tick(), Lines {}) << "the same frame goes out once";

    // Passing locked as true shows up as locked 1 in the set.
    generate (100, 2, true);
    const Lines frame100 {
        "/admin/smpte/timecode iiii 0 0 4 0", "/admin/smpte/frameRate i 2",
        "/admin/smpte/running i 1", "/admin/smpte/locked i 1",
    };
    EXPECT_EQ (tick(), frame100);

    // Stopped: the last frame sent once more, with running and locked 0.
    processor->generating = false;
    // The frame moved to 180 is ignored. The final set repeats frame 100, the last one sent, and
    // later ticks send nothing.
    processor->currentFrame = 180;
    const Lines finalSet {
        "/admin/smpte/timecode iiii 0 0 4 0", "/admin/smpte/frameRate i 2",
        "/admin/smpte/running i 0", "/admin/smpte/locked i 0",
    };
    EXPECT_EQ (tick(), finalSet);
    EXPECT_EQ (tick(), Lines {});
    EXPECT_EQ (tick(), Lines {});

    // Starting again sends at once, whatever the frame.
    generate (100, 2);
    // Frame 100 equals the last frame sent, yet a new start still sends the full set of four.
    EXPECT_EQ (tick().size(), 4u);

    // The rate row is limited before the frame is converted.
    generate (1800, 9);
    // Row 9 is limited to the last row, where 1800 frames read as one minute at 30 a second.
    EXPECT_EQ (tick().front(), "/admin/smpte/timecode iiii 0 1 0 0");
}

TEST_F (OscOutput, EachMessageIsItsOwnDatagramAndNeverABundle)
{
    // Format 1 spreads the time over seven messages, from hour to locked, and each is expected in
    // a datagram of its own.
    sendTo (peer.port(), 1);
    generate (Ltc::timecodeToFrames (1, 2, 3, 4, Ltc::frameRateRow (5)), 5);
    bridge.timerCallback();

    const auto datagrams = peer.receiveAll();
    ASSERT_EQ (datagrams.size(), 7u);
    // Compared byte for byte with a message built by the test support, not by the bridge's own
    // encoder.
    const OscPeer::Bytes expectedFirst = OscPeer::message ("/admin/td/timecode/hour", { OscPeer::i (1) });
    EXPECT_EQ (datagrams[0].data, expectedFirst);
    for (const auto& d : datagrams)
    {
        // rfind with position 0 looks only for a '#bundle' prefix; a result of 0 would mean the
        // datagram starts with it.
        EXPECT_NE (d.data.rfind ("#bundle", 0), 0u);
        EXPECT_EQ (d.fromAddress, "127.0.0.1");
    }
}

TEST_F (OscOutput, RootNameIsCleaned)
{
    generate (0, 2);
    // Spaces, tabs, slashes, '#' and é are dropped. A name that ends up empty, like the first,
    // falls back to admin.
    for (auto [root, expected] : { std::pair<const char*, const char*> { "/ \t//", "/admin/smpte/locked i 0" },
                                   { "my stage", "/mystage/smpte/locked i 0" },
                                   { "régie#1", "/rgie1/smpte/locked i 0" } })
    {
        sendTo (peer.port(), 0, root);
        // The sending state survives setConfig, so the frame is moved on to make the tick send
        // again.
        processor->currentFrame = processor->currentFrame + 1;
        const auto lines = tick();
        ASSERT_EQ (lines.size(), 4u);
        // The root is checked on the last of the four messages.
        EXPECT_EQ (lines.back(), expected);
    }
}

TEST_F (OscOutput, SendsNothingWhileDisabledOrWithoutTarget)
{
    generate (0, 2);
    auto c = bridge.getConfig();
    c.enabled = false;
    bridge.setConfig (c);
    EXPECT_FALSE (bridge.isSending());
    EXPECT_EQ (tick(), Lines {});

    c.enabled = true;
    // An empty target host keeps the receive side open but leaves nothing to send to.
    c.targetHost = "";
    bridge.setConfig (c);
    EXPECT_TRUE (bridge.isReceiving());
    EXPECT_FALSE (bridge.isSending());
    // A new frame would normally trigger a set, so an empty result shows the send side is really
    // closed.
    processor->currentFrame = 7;
    EXPECT_EQ (tick(), Lines {});
}

TEST_F (OscOutput, ReceivedTimecodeExpiresEvenWhileDisabled)
{
    for (bool enabled : { true, false })
    {
        auto c = bridge.getConfig();
        c.enabled = enabled;
        bridge.setConfig (c);

        // Publishing stamps oscLastMs with the current counter; the stamp is then moved back by
        // hand.
        processor->oscPublishTimecode (1, 2, 3, 4);
        processor->oscLastMs = juce::Time::getMillisecondCounter() - 200;
        bridge.timerCallback();
        EXPECT_TRUE (processor->oscValid.load()) << enabled;

        // A stamp 200 ms old keeps the received time valid and one 251 ms old drops it, so the
        // limit lies in between. The expiry runs in the timer whether the bridge is enabled or
        // not.
        processor->oscLastMs = juce::Time::getMillisecondCounter() - 251;
        bridge.timerCallback();
        EXPECT_FALSE (processor->oscValid.load()) << enabled;
    }
}

// The real 60 Hz timer on the message thread drives the sending.
TEST_F (OscOutput, TheBridgesOwnTimerSendsWhileTheLoopRuns)
{
    // Frame 250 at 25 a second is ten seconds, the 0 0 10 0 below. No manual tick is made here,
    // only the running loop drives the sending.
    generate (250, 2);
    Lines lines;
    TestSupport::pumpUntil ([&]
    {
        for (auto& l : peer.receiveDescribed())
            lines.push_back (l);
        return lines.size() >= 4;
    }, OscPeer::kDeliveryTimeoutMs);
    // About six more 60 Hz ticks pass on the same frame; any repeat would push the count past
    // four.
    TestSupport::pumpFor (100);
    for (auto& l : peer.receiveDescribed())
        lines.push_back (l);

    ASSERT_EQ (lines.size(), 4u) << "one set for one frame, however many ticks";
    EXPECT_EQ (lines[0], "/admin/smpte/timecode iiii 0 0 10 0");
}

// Every format, as liblo decodes it.
TEST_F (OscOutput, AllSevenFormatsAsOscdumpReadsThem)
{
    OscPeer::OscDump dump;
    ASSERT_TRUE (dump.isRunning()) << "oscdump (Debian package liblo-tools) must be installed and runnable";

    struct Case { int format; int rateRow; Ltc::Timecode time; bool locked; Lines expected; };
    const Case cases[] = {
        { 0, 2, { 1, 2, 3, 4, false }, true,
          { "/show/smpte/timecode iiii 1 2 3 4", "/show/smpte/frameRate i 2", "/show/smpte/running i 1",
            "/show/smpte/locked i 1" } },
        { 1, 5, { 23, 59, 58, 29, false }, false,
          { "/show/td/timecode/hour i 23", "/show/td/timecode/minute i 59", "/show/td/timecode/second i 58",
            "/show/td/timecode/frame i 29", "/show/td/timecode/rate i 5", "/show/td/timecode/running i 1",
            "/show/td/timecode/locked i 0" } },
        { 2, 0, { 10, 0, 0, 23, false }, false,
          { "/show/qlab/timecode iiii 10 0 0 23", "/show/qlab/frameRate i 0", "/show/qlab/running i 1",
            "/show/qlab/locked i 0" } },
        { 3, 1, { 0, 0, 1, 0, false }, true,
          { "/show/resolume/timecode iiii 0 0 1 0", "/show/resolume/frameRate i 1", "/show/resolume/running i 1",
            "/show/resolume/locked i 1" } },
        { 4, 3, { 1, 2, 3, 4, true }, false,
          { "/show/mitti/locate s \"01:02:03:04\"", "/show/mitti/frameRate i 3", "/show/mitti/running i 1",
            "/show/mitti/locked i 0" } },
        { 5, 4, { 12, 34, 56, 7, false }, false,
          { "/show/millumin/timecode iiii 12 34 56 7", "/show/millumin/frameRate i 4", "/show/millumin/running i 1",
            "/show/millumin/locked i 0" } },
        { 6, 2, { 5, 6, 7, 8, false }, false,
          { "/show/vmix/timecode iiii 5 6 7 8", "/show/vmix/frameRate i 2", "/show/vmix/running i 1",
            "/show/vmix/locked i 0" } },
    };

    for (const auto& c : cases)
    {
        // Each case switches format and root before one tick sends its set; frame and row change
        // between cases.
        sendTo (dump.port(), c.format, "show");
        const auto& row = Ltc::frameRateRow (c.rateRow);
        generate (Ltc::timecodeToFrames (c.time.hours, c.time.minutes, c.time.seconds, c.time.frames, row),
                  c.rateRow, c.locked);
        bridge.timerCallback();
        // takeLines waits for as many lines as the case expects: four, or seven for format 1.
        EXPECT_EQ (dump.takeLines (c.expected.size()), c.expected) << "format " << c.format;
    }

    // A new configuration keeps the sending state: the final set of the stop
    // repeats the last frame sent, here in the locate style.
    sendTo (dump.port(), 4, "show");
    // Stopping after the switch back to format 4 makes the final set repeat the last case's
    // 05:06:07:08 at row 2, now in the locate string style.
    processor->generating = false;
    bridge.timerCallback();
    const Lines finalSet { "/show/mitti/locate s \"05:06:07:08\"", "/show/mitti/frameRate i 2",
                           "/show/mitti/running i 0", "/show/mitti/locked i 0" };
    EXPECT_EQ (dump.takeLines (4), finalSet);
}
