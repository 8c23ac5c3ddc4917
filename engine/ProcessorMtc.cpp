/*
 * Minimal MTC hooks: incoming MIDI messages and timer ticks are ignored, and choosing a device
 * closes the current one and records its identifier without opening another.
 */
#include "engine/PluginProcessor.h"

void TessmarLTCGeneratorAudioProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&)
{
}

void TessmarLTCGeneratorAudioProcessor::timerCallback()
{
}

void TessmarLTCGeneratorAudioProcessor::setMtcInputDevice (const juce::String& identifier)
{
    // The device is closed before deviceLock is taken.
    midiInput.reset();
    const juce::ScopedLock sl (deviceLock);
    mtcInDev = identifier;
}

void TessmarLTCGeneratorAudioProcessor::setMtcOutputDevice (const juce::String& identifier)
{
    midiOutput.reset();
    const juce::ScopedLock sl (deviceLock);
    mtcOutDev = identifier;
}
