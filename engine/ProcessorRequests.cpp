/*
 * Request flags and published values cross threads through atomics, each stored or loaded on its
 * own with no lock binding them together; only the MIDI device identifiers are read under
 * deviceLock, and device lists come straight from the MIDI device helper.
 */
#include "engine/PluginProcessor.h"

#include "osc/OscManager.h"

// The processor's operations for the user interface and the OSC bridge: the
// only way they reach its state, besides the parameter tree.

void TessmarLTCGeneratorAudioProcessor::requestReset() noexcept
{
    // Only the flag is raised here; no other state changes.
    resetRequested.store (true);
}

void TessmarLTCGeneratorAudioProcessor::requestJump (int64_t targetFrame) noexcept
{
    // The target is stored before the flag, so a reader that sees the flag set and then loads the
    // target gets this target or a later one.
    jumpTargetFrame.store (targetFrame);
    jumpRequested.store (true);
}

Ltc::Readouts TessmarLTCGeneratorAudioProcessor::readReadouts() const noexcept
{
    Ltc::Readouts r;
    r.generating = generating.load();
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
    r.jamSourceValid = jamSourceValid.load();
    return r;
}

void TessmarLTCGeneratorAudioProcessor::oscPublishTimecode (int hours, int minutes, int seconds, int frames)
{
    // The arrival time goes in before the valid flag is raised, so expiry is measured from this
    // message.
    oscPacked.store (Ltc::packTimecode (hours, minutes, seconds, frames, false));
    oscLastMs.store (juce::Time::getMillisecondCounter());
    oscValid.store (true);
}

void TessmarLTCGeneratorAudioProcessor::oscPublishRateIndex (int rowIndex) noexcept
{
    // Stored as given, with no clamping to the rate table.
    oscRateIndex.store (rowIndex);
}

int TessmarLTCGeneratorAudioProcessor::oscPublishedRateIndex() const noexcept
{
    return oscRateIndex.load();
}

void TessmarLTCGeneratorAudioProcessor::oscExpireTimecode (uint32_t nowMs) noexcept
{
    // Only the flag is cleared, and only when the helper reports the last arrival too old; the
    // packed time stays as it was.
    if (oscValid.load() && Ltc::OscManager::receivedTimecodeExpired (nowMs, oscLastMs.load()))
        oscValid.store (false);
}

juce::String TessmarLTCGeneratorAudioProcessor::getMtcInputDeviceId() const
{
    // Copied while holding deviceLock, the lock that every writer of the identifier shown here
    // takes.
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
