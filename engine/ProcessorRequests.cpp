#include "engine/PluginProcessor.h"

// The processor's operations for the user interface and the OSC bridge: the
// only way they reach its fields.

void TessmarLTCGeneratorAudioProcessor::requestReset() noexcept
{
    resetRequested.store (true);
}

void TessmarLTCGeneratorAudioProcessor::requestJump (int64_t targetFrame) noexcept
{
    jumpTargetFrame.store (targetFrame);
    jumpRequested.store (true);
}

Ltc::Readouts TessmarLTCGeneratorAudioProcessor::readReadouts() const noexcept
{
    Ltc::Readouts r;
    r.generatedFrame = currentFrame.load();
    r.generatedRateIndex = currentRateIndex.load();
    r.ltcPacked = ltcDecodedPacked.load();
    r.ltcLocked = ltcLocked.load();
    r.ltcSpeedStable = ltcSpeedStable.load();
    r.ltcEverLocked = ltcEverLocked.load();
    r.ltcDetectedRateIndex = ltcDetectedRateIndex.load();
    r.mtcPacked = mtcInPacked.load();
    r.mtcValid = mtcInValid.load();
    r.mtcRateStable = mtcInRateStable.load();
    r.mtcRateIndex = mtcInRateIndex.load();
    return r;
}

juce::String TessmarLTCGeneratorAudioProcessor::getMtcInputDeviceId() const
{
    const juce::ScopedLock sl (deviceLock);
    return mtcInDev;
}

juce::String TessmarLTCGeneratorAudioProcessor::getMtcOutputDeviceId() const
{
    const juce::ScopedLock sl (deviceLock);
    return mtcOutDev;
}

juce::Array<juce::MidiDeviceInfo> TessmarLTCGeneratorAudioProcessor::listMidiInputDevices() const
{
    return midiDevices.availableInputs();
}

juce::Array<juce::MidiDeviceInfo> TessmarLTCGeneratorAudioProcessor::listMidiOutputDevices() const
{
    return midiDevices.availableOutputs();
}
