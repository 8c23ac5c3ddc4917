#pragma once

// Drives a processor built in the test as a host would: sets parameters
// through the tree, feeds an input channel and collects the outputs block by block.
#include "engine/PluginProcessor.h"
#include "support/ProcessorSupport.h"

#include <functional>
#include <vector>

namespace GeneratorHarness
{

using Processor = TessmarLTCGeneratorAudioProcessor;

using TestSupport::setParam;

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

} // namespace GeneratorHarness
