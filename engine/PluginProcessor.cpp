/*
 * Sets up and tears down the processor and answers the host's fixed questions. The parameter tree
 * is built first, and then RawParameters caches pointers into it; this works only because
 * parameters is declared before raw. The destructor shuts down, in a set order, everything that
 * could still call in. The remaining methods state fixed facts: no host MIDI, one unnamed program,
 * no tail, and which bus layouts are accepted.
 */
#include "engine/PluginProcessor.h"

#include "osc/OscManager.h"
#include "ui/PluginEditor.h"

// Delegates so both constructors share one body; the shared system devices last for the whole
// program.
TessmarLTCGeneratorAudioProcessor::TessmarLTCGeneratorAudioProcessor()
    : TessmarLTCGeneratorAudioProcessor (Ltc::systemMidiDevices())
{
}

TessmarLTCGeneratorAudioProcessor::TessmarLTCGeneratorAudioProcessor (Ltc::MidiDevices& devices)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), Ltc::createParameterLayout()),
      raw (parameters),
      midiDevices (devices)
{
    // 240 Hz becomes a 4 ms period: fine enough to pace MTC quarter frames.
    startTimerHz (240);

    // The OSC bridge exists only in the standalone application.
    if (wrapperType == wrapperType_Standalone)
        oscManager = std::make_unique<Ltc::OscManager> (*this);
}

TessmarLTCGeneratorAudioProcessor::~TessmarLTCGeneratorAudioProcessor()
{
    // A device reopening still queued after a restore must find nothing to act on.
    masterReference.clear();
    stopTimer();
    // Close the input first so no MIDI callback can arrive while members go away.
    midiInput.reset();
    midiOutput.reset();
    // The bridge was given *this, so it is released while the processor's members still exist.
    oscManager.reset();
}

// Looks up 15 of the 32 parameters by identifier. getRawParameterValue gives nullptr for an
// unknown identifier, and the assertion catches that in debug builds only.
TessmarLTCGeneratorAudioProcessor::RawParameters::RawParameters (const juce::AudioProcessorValueTreeState& tree)
{
    namespace P = Ltc::ParamIds;
    auto get = [&tree] (const char* id)
    {
        auto* value = tree.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };
    frameRate = get (P::frameRate);
    startHour = get (P::startHour);
    startMinute = get (P::startMinute);
    startSecond = get (P::startSecond);
    startFrame = get (P::startFrame);
    runMode = get (P::runMode);
    running = get (P::running);
    outputLevelDb = get (P::outputLevelDb);
    decodeAutoDetect = get (P::decodeAutoDetect);
    decodeFrameRate = get (P::decodeFrameRate);
    mtcOutput = get (P::mtcOutput);
    mtcAutoDetect = get (P::mtcAutoDetect);
    mtcFrameRate = get (P::mtcFrameRate);
    jamSync = get (P::jamSync);
    jamSyncSource = get (P::jamSyncSource);
}

const juce::String TessmarLTCGeneratorAudioProcessor::getName() const { return "Tessmar Timecode Tool"; }

void TessmarLTCGeneratorAudioProcessor::releaseResources() {}

double TessmarLTCGeneratorAudioProcessor::getTailLengthSeconds() const { return 0.0; }
// MTC travels through the processor's own MIDI devices, not through the host's MIDI buffers.
bool TessmarLTCGeneratorAudioProcessor::acceptsMidi() const { return false; }
bool TessmarLTCGeneratorAudioProcessor::producesMidi() const { return false; }
bool TessmarLTCGeneratorAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TessmarLTCGeneratorAudioProcessor::createEditor()
{
    return new TessmarLTCGeneratorAudioProcessorEditor (*this);
}

bool TessmarLTCGeneratorAudioProcessor::hasEditor() const { return true; }

// A single program with no name; switching and renaming do nothing.
int TessmarLTCGeneratorAudioProcessor::getNumPrograms() { return 1; }
int TessmarLTCGeneratorAudioProcessor::getCurrentProgram() { return 0; }
void TessmarLTCGeneratorAudioProcessor::setCurrentProgram (int) {}
const juce::String TessmarLTCGeneratorAudioProcessor::getProgramName (int) { return {}; }
void TessmarLTCGeneratorAudioProcessor::changeProgramName (int, const juce::String&) {}

// Accepts a main output of 1 to 64 channels and a main input that is absent or at most 64 channels
// wide. For example, a mono output passes, while a zero-channel or 65-channel output fails.
bool TessmarLTCGeneratorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    const int outs = layouts.outputBuses.getReference (0).size();
    if (outs < 1 || outs > 64)
        return false;

    return layouts.inputBuses.isEmpty() || layouts.inputBuses.getReference (0).size() <= 64;
}

juce::String TessmarLTCGeneratorAudioProcessor::getCurrentTimecodeString() const
{
    // The frame number counts at the stored row, so that row is what turns it back into hours,
    // minutes, seconds and frames.
    const auto& row = Ltc::frameRateRow (currentRateIndex.load());
    return Ltc::timecodeToString (Ltc::framesToTimecode (currentFrame.load(), row));
}

// The framework's VST3 client creates the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller owns the returned processor, which uses the system MIDI devices.
    return new TessmarLTCGeneratorAudioProcessor();
}
