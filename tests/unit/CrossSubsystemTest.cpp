// Roads that cross subsystems inside one processor: MTC arriving on a MIDI
// device jam-syncs the LTC output, the generated time goes out as MTC, and an
// OSC jump moves the generator.
#include "support/FakeMidiDevices.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"
#include "support/LibltcOracle.h"
#include "support/OscPeer.h"

#include <gtest/gtest.h>

using namespace TestSupport;
namespace P = Ltc::ParamIds;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 480; // 10 ms

    // The eight quarter frames of one time at a rate code, in sending order.
    std::vector<std::vector<uint8_t>> quarterFrames (int h, int m, int s, int f, int code)
    {
        const int values[8] = { f & 0xF, (f >> 4) & 1, s & 0xF, (s >> 4) & 3, m & 0xF, (m >> 4) & 3, h & 0xF, (code << 1) | ((h >> 4) & 1) };
        std::vector<std::vector<uint8_t>> messages;
        for (int piece = 0; piece < 8; ++piece)
            messages.push_back ({ 0xF1, (uint8_t) ((piece << 4) | values[piece]) });
        return messages;
    }
}

TEST (CrossSubsystem, MtcFromADeviceJamSyncsTheLtcOutput)
{
    FakeMidiDevices devices; // outlives the processor, which closes its ports on destruction
    Processor p { devices };
    p.setMtcInputDevice ("in-1");
    prepare (p, kRate, kBlock);
    setParam (p, P::frameRate, 2); // 25, while MTC comes at 30
    setParam (p, P::jamSync, 1);
    setParam (p, P::jamSyncSource, 1);
    setParam (p, P::running, 1);

    for (const auto& m : quarterFrames (10, 20, 30, 15, 3))
        devices.deliver (m);
    ASSERT_TRUE (p.mtcInValid.load());

    const auto run = render (p, (int) kRate, kBlock);
    EXPECT_TRUE (p.jamSourceValid.load());
    EXPECT_EQ (p.currentRateIndex.load(), 5); // the jam source's rate

    const auto frames = Libltc::decode (run.outputs[0], kRate, 30.0);
    ASSERT_GT (frames.size(), 20u);
    EXPECT_EQ (frames.front().time, (Libltc::Time { 10, 20, 30, 15, false }));
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ (frames[i].time.frames, (frames[i - 1].time.frames + 1) % 30) << frames[i].time.toString();
}

TEST (CrossSubsystem, GeneratedTimeGoesOutAsMtc)
{
    FakeMidiDevices devices; // outlives the processor, which closes its ports on destruction
    Processor p { devices };
    p.setMtcOutputDevice ("out-1");
    prepare (p, kRate, kBlock);
    setStartTime (p, 1, 2, 3, 4);
    setParam (p, P::running, 1);

    render (p, kBlock, kBlock); // first block: frame 01:02:03:04 at 25 fps
    ASSERT_TRUE (p.generating.load());
    ProcessorTestAccess::tick (p);

    const auto sent = devices.takeSent();
    ASSERT_GE (sent.size(), 2u);
    EXPECT_EQ (sent[0], (std::vector<uint8_t> { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }));
    EXPECT_EQ (sent[1], (std::vector<uint8_t> { 0xF1, 0x04 }));

    // Stopping generation stops MTC.
    setParam (p, P::running, 0);
    render (p, kBlock, kBlock);
    devices.nowMs += 40;
    ProcessorTestAccess::tick (p);
    EXPECT_TRUE (devices.takeSent().empty());
}

TEST (CrossSubsystem, OscJumpAndRunMoveTheGenerator)
{
    auto p = TestSupport::makeStandaloneProcessor();
    auto config = OscPeer::loopbackConfig();
    ProcessorTestAccess::oscBridge (*p)->setConfig (config);
    prepare (*p, kRate, kBlock);

    ProcessorTestAccess::oscBridge (*p)->oscMessageReceived (juce::OSCMessage ("/h/jump", 1, 0, 0, 0));
    ProcessorTestAccess::oscBridge (*p)->oscMessageReceived (juce::OSCMessage ("/h/run"));
    const auto run = render (*p, (int) kRate / 2, kBlock);

    EXPECT_TRUE (p->generating.load());
    const auto frames = Libltc::decode (run.outputs[1], kRate, 25.0);
    ASSERT_FALSE (frames.empty());
    EXPECT_EQ (frames.front().time, (Libltc::Time { 1, 0, 0, 0, false }));
}
