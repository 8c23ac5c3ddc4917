#pragma once

// The one way tests (and benchmarks) reach the processor's private state:
// named operations that set up a situation or read what a test checks. The
// framework, the host or a restored state would reach the same state in ways
// a test cannot drive directly or quickly.
#include "engine/PluginProcessor.h"

#include <cstdint>
#include <vector>

struct ProcessorTestAccess
{
    using Processor = TessmarLTCGeneratorAudioProcessor;

    // The processor's 4 ms timer (MTC output and the input time-out), which
    // the framework would call on the message thread.
    static void tick (Processor& p) { p.timerCallback(); }

    // The Free Run clock: samples of the table rate since the start time, at
    // the start of the next block.
    static double freeRunClock (const Processor& p) { return p.freeRunPosition; }
    // Puts the Free Run clock at a position, as a jump would to a sample.
    static void putFreeRunClockAt (Processor& p, double samples) { p.freeRunPosition = samples; }

    // LTC routing, as a restored state sets it: the output-channel mask and
    // the input channel the decoder reads.
    static uint64_t ltcOutputMask (const Processor& p) { return p.ltcOutMask.load(); }
    static void routeLtcToOutputs (Processor& p, uint64_t mask) { p.ltcOutMask.store (mask); }
    static int ltcInputChannel (const Processor& p) { return p.ltcInCh.load(); }
    static void decodeFromInput (Processor& p, int channel) { p.ltcInCh.store (channel); }

    // The routing presets, only saved and restored.
    static const juce::StringArray& routingPresetNames (const Processor& p) { return p.routingPresetNames; }
    static const std::vector<uint64_t>& routingPresetMasks (const Processor& p) { return p.routingPresetMasks; }
    static const std::vector<int>& routingPresetInChannels (const Processor& p) { return p.routingPresetInChannels; }

    // The MIDI devices open now.
    static bool hasMidiInput (const Processor& p) { return p.midiInput != nullptr; }
    static bool hasMidiOutput (const Processor& p) { return p.midiOutput != nullptr; }
    // The millisecond counter at the last MTC message taken as activity.
    static uint32_t mtcLastMessageMs (Processor& p)
    {
        const juce::ScopedLock sl (p.mtcLock);
        return p.mtcLastMessageMs;
    }
    // The host's block size as prepareToPlay last gave it.
    static int preparedBlockSize (const Processor& p) { return p.mtcOutBlockSize.load(); }

    // The OSC bridge; null except under the standalone wrapper.
    static Ltc::OscManager* oscBridge (Processor& p) { return p.oscManager.get(); }
};
