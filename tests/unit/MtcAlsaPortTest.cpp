// MTC through real MIDI ports of the system (virtual ALSA sequencer ports),
// where the machine has a sequencer.
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <mutex>

using Processor = TessmarLTCGeneratorAudioProcessor;

namespace
{
    // Returns the identifier of the first device whose name matches exactly, or an empty string
    // when none does; the assertions below test for emptiness to catch a port the system did not
    // list.
    juce::String identifierNamed (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
    {
        for (const auto& d : devices)
            if (d.name == name)
                return d.identifier;
        return {};
    }

    // Polls every 10 ms for at most 200 tries, about two seconds, then checks once more so a
    // condition that turns true during the last sleep still counts; the result goes back to the
    // caller, which decides whether to fail.
    template <typename Condition>
    bool waitFor (Condition condition)
    {
        for (int i = 0; i < 200 && ! condition(); ++i)
            juce::Thread::sleep (10);
        return condition();
    }

    // Copies the raw bytes of each incoming message; the mutex is needed because the MIDI thread
    // calls the callback while the test thread reads the list.
    struct Collector : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        }

        // Returns a copy made under the lock, so the caller can index it after the lock is
        // released.
        std::vector<std::vector<uint8_t>> received()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return messages;
        }

        std::mutex mutex;
        std::vector<std::vector<uint8_t>> messages;
    };
}

TEST (MtcSystemPorts, TimecodeTravelsThroughVirtualAlsaPorts)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing), so no real MIDI port can be made";

    auto source = juce::MidiOutput::createNewDevice ("Timecode Test Source");
    Collector collector;
    auto sink = juce::MidiInput::createNewDevice ("Timecode Test Sink", &collector);
    if (source == nullptr || sink == nullptr)
        GTEST_SKIP() << "the ALSA sequencer refused to create virtual ports";
    sink->start();

    // The test's output port is looked up among inputs because that is how the processor sees it,
    // and the sink the other way round.
    const auto sourceId = identifierNamed (juce::MidiInput::getAvailableDevices(), "Timecode Test Source");
    const auto sinkId = identifierNamed (juce::MidiOutput::getAvailableDevices(), "Timecode Test Sink");
    ASSERT_TRUE (sourceId.isNotEmpty());
    ASSERT_TRUE (sinkId.isNotEmpty());

    Processor p;
    p.setMtcInputDevice (sourceId);
    ASSERT_TRUE (ProcessorTestAccess::hasMidiInput (p));
    const uint8_t fullFrame[] = { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 };
    source->sendMessageNow (juce::MidiMessage (fullFrame, (int) sizeof (fullFrame)));
    // Delivery through the sequencer is asynchronous, so the test waits for the processor to
    // publish instead of reading straight away.
    EXPECT_TRUE (waitFor ([&] { return p.mtcInValid.load(); }));
    EXPECT_EQ (p.mtcInPacked.load(), Ltc::packTimecode (1, 2, 3, 4, false));

    p.setMtcOutputDevice (sinkId);
    ASSERT_TRUE (ProcessorTestAccess::hasMidiOutput (p));
    p.currentRateIndex.store (2);
    p.currentFrame.store (Ltc::timecodeToFrames (1, 2, 3, 4, Ltc::frameRateRow (2)));
    p.generating.store (true);
    ProcessorTestAccess::tick (p);
    // The first tick sends a full frame and piece 0, so two messages mean output arrived.
    ASSERT_TRUE (waitFor ([&] { return collector.received().size() >= 2; }));
    // The first received message must equal the bytes sent in, because the same time at row 2 is
    // expected to encode to that full frame.
    EXPECT_EQ (collector.received()[0], std::vector<uint8_t> (std::begin (fullFrame), std::end (fullFrame)));
}
