#pragma once

// Building a processor and setting its parameters from a test, the way a
// host does.

#include "engine/PluginProcessor.h"

#include <memory>

namespace TestSupport
{

// A processor built directly, as the given wrapper would build it (the
// standalone application's holds the OSC bridge and its editor forces Free
// Run). The framework's choice of wrapper for the next processor is put back
// afterwards, so later processors of this thread are plain again. MIDI
// devices given must outlive the processor.
inline std::unique_ptr<TessmarLTCGeneratorAudioProcessor>
    makeProcessor (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined,
                   Ltc::MidiDevices& devices = Ltc::systemMidiDevices())
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto p = std::make_unique<TessmarLTCGeneratorAudioProcessor> (devices);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

inline std::unique_ptr<TessmarLTCGeneratorAudioProcessor>
    makeStandaloneProcessor (Ltc::MidiDevices& devices = Ltc::systemMidiDevices())
{
    return makeProcessor (juce::AudioProcessor::wrapperType_Standalone, devices);
}

// Sets a parameter by its raw (denormalised) value through the tree, notifying
// the host and every attached control.
inline void setParam (TessmarLTCGeneratorAudioProcessor& p, const char* id, float rawValue)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (rawValue));
}

} // namespace TestSupport
