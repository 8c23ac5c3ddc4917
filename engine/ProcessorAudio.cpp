#include "engine/PluginProcessor.h"

void TessmarLTCGeneratorAudioProcessor::prepareToPlay (double, int)
{
    freeRunPosition = 0.0;
    bitPhase = 0.0;
    bitIndex = 0;
    levelHigh = false;
    frameOffset = -1;
    decoder.blockStartSample = 0.0;
    decoder.lastFrameEndSample = -1.0;
}

void TessmarLTCGeneratorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int outputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    for (int c = 0; c < juce::jmin (outputs, buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, numSamples);

    generating.store (false);
}
