// The processor's threads all at once, as a host and the framework run them:
// the audio thread renders blocks jammed to MTC and now and then is prepared
// again with other block details, the MIDI thread delivers MTC, and the
// message thread ticks the timer (MTC output and the input time-out), takes
// OSC jumps and switches the jam source. In the ThreadSanitizer tree
// (TCT_TSAN) any unsynchronised access between them is reported.
#include "support/FakeMidiDevices.h"
#include "support/ProcessorHarness.h"
#include "support/MtcPeer.h"
#include "support/ProcessorTestAccess.h"

#include "support/OscPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using TestSupport::FakeMidiDevices;

namespace P = Ltc::ParamIds;

TEST (ProcessorThreads, MtcInAndOutJamAndOscJumpRunTogether)
{
    constexpr int kBlocks = 4000;

    FakeMidiDevices devices; // outlives the processor, which closes its ports on destruction
    auto p = TestSupport::makeStandaloneProcessor (devices);
    ProcessorTestAccess::oscBridge (*p)->setConfig (OscPeer::loopbackConfig());
    p->setMtcInputDevice ("in-1");
    p->setMtcOutputDevice ("out-1");
    TestSupport::prepare (*p, 48000.0, 480);
    TestSupport::setParam (*p, P::running, 1);
    TestSupport::setParam (*p, P::jamSync, 1);
    TestSupport::setParam (*p, P::jamSyncSource, 1);

    std::atomic<bool> audioDone { false };
    std::atomic<bool> jammed { false };

    std::thread midiIn ([&]
    {
        const auto& rate = Ltc::frameRateRow (5);
        for (int64_t frame = Ltc::timecodeToFrames (2, 0, 0, 0, rate); ! audioDone.load(); ++frame)
        {
            const auto t = Ltc::framesToTimecode (frame, rate);
            for (const auto& piece : MtcPeer::quarterFrames ({ t.hours, t.minutes, t.seconds, t.frames, 3 }))
                devices.deliver (piece);
            std::this_thread::yield();
        }
    });

    // Jam sync has a source before the first block.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! p->mtcInValid.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_TRUE (p->mtcInValid.load());

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < kBlocks; ++block)
        {
            if (block % 500 == 250) // the host changes its block size
                TestSupport::prepare (*p, 48000.0, block % 1000 == 250 ? 512 : 480);
            buffer.setSize (2, ProcessorTestAccess::preparedBlockSize (*p), false, false, true);
            buffer.clear();
            p->processBlock (buffer, midi);
            if (p->jamSourceValid.load())
                jammed.store (true);
        }
        audioDone.store (true);
    });

    // The timer's clock follows real time, as the system's does: a clock
    // stepped once per spin of this loop would run ahead of the MIDI thread
    // and time its input out while it still sends.
    const auto clockStart = std::chrono::steady_clock::now();
    const uint32_t clockStartMs = devices.nowMs.load();
    MtcPeer::Receiver sentMtc;
    for (int tick = 0; ! audioDone.load() || tick < 100; ++tick)
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - clockStart);
        devices.nowMs = clockStartMs + (uint32_t) elapsed.count();
        ProcessorTestAccess::tick (*p);
        for (const auto& m : devices.takeSent())
            sentMtc.receive (m);

        if (tick % 50 == 25)
            ProcessorTestAccess::oscBridge (*p)->oscMessageReceived (juce::OSCMessage ("/h/jump", 1, 0, 0, 0));
        if (tick % 200 == 100)
            TestSupport::setParam (*p, P::jamSyncSource, (tick / 200) % 2 == 0 ? 1.0f : 2.0f);
        EXPECT_EQ (p->getCurrentTimecodeString().length(), 11);
        std::this_thread::yield();
    }

    audio.join();
    midiIn.join();

    EXPECT_TRUE (jammed.load());
    EXPECT_FALSE (sentMtc.fullFrames.empty());
    EXPECT_GT (sentMtc.quarterFrames, 0);
}
