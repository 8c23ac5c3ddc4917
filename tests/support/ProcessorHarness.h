#pragma once

// Building a processor and driving it from a test or a benchmark the way a
// host does: built under a given wrapper, prepared, its parameters set
// through the tree, an input channel fed and the outputs collected block by
// block.
#include "engine/PluginProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace TestSupport
{

using Processor = TessmarLTCGeneratorAudioProcessor;

// A processor built directly, as the given wrapper would build it (the
// standalone application's holds the OSC bridge and its editor forces Free
// Run). The framework's choice of wrapper for the next processor is put back
// afterwards, so later processors of this thread are plain again. MIDI
// devices given must outlive the processor.
inline std::unique_ptr<Processor>
    makeProcessor (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined,
                   Ltc::MidiDevices& devices = Ltc::systemMidiDevices())
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto p = std::make_unique<Processor> (devices);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

inline std::unique_ptr<Processor> makeStandaloneProcessor (Ltc::MidiDevices& devices = Ltc::systemMidiDevices())
{
    return makeProcessor (juce::AudioProcessor::wrapperType_Standalone, devices);
}

// Sets a parameter by its raw (denormalised) value through the tree, notifying
// the host and every attached control.
inline void setParam (Processor& p, const char* id, float rawValue)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (rawValue));
}

inline void setStartTime (Processor& p, int h, int m, int s, int f)
{
    setParam (p, "startHour", (float) h);
    setParam (p, "startMinute", (float) m);
    setParam (p, "startSecond", (float) s);
    setParam (p, "startFrame", (float) f);
}

inline void prepare (Processor& p, double sampleRate, int blockSize)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

// A play head whose answer the test sets.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

struct Run
{
    std::vector<std::vector<float>> outputs; // one vector per output channel
};

// Renders numSamples in blocks of blockSize. The input (if any) goes to every
// input channel; beforeBlock(start) runs before each block.
inline Run render (Processor& p, int numSamples, int blockSize, const std::vector<float>* input = nullptr,
                   const std::function<void (int)>& beforeBlock = {})
{
    const int ins = p.getTotalNumInputChannels();
    const int outs = p.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer (juce::jmax (ins, outs), blockSize);
    juce::MidiBuffer midi;
    Run run;
    run.outputs.assign ((size_t) outs, {});

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - start);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        for (int c = 0; c < ins && input != nullptr; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, (size_t) (start + i) < input->size() ? (*input)[(size_t) (start + i)] : 0.0f);

        if (beforeBlock)
            beforeBlock (start);
        p.processBlock (buffer, midi);

        for (int c = 0; c < outs; ++c)
            run.outputs[(size_t) c].insert (run.outputs[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
    }
    return run;
}

} // namespace TestSupport
