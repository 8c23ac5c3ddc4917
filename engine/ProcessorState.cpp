// The saved state: the parameter tree as XML, with the MIDI device
// identifiers, the LTC output-channel mask, the decode input channel and the
// routing presets as attributes of its root.
#include "engine/DecimalText.h"
#include "engine/PluginProcessor.h"
#include "engine/RoutingPresets.h"
#include "engine/StateXml.h"

#include <cmath>
#include <limits>

namespace
{
    const juce::Identifier kStateType ("PARAMETERS");
    const juce::Identifier kParamType ("PARAM");
    const juce::Identifier kParamId ("id");
    const juce::Identifier kParamValue ("value");
    const juce::Identifier kMtcInDev ("mtcInDev");
    const juce::Identifier kMtcOutDev ("mtcOutDev");
    const juce::Identifier kLtcOutMask ("ltcOutMask");
    const juce::Identifier kLtcInCh ("ltcInCh");
    const juce::Identifier kRoutingPresets ("routingPresets");

    constexpr uint64_t kDefaultOutMask = 3;

    // A restored root named in another letter case is renamed, so that every
    // later save writes the root "PARAMETERS".
    juce::ValueTree withStateType (const juce::ValueTree& restored)
    {
        if (restored.getType() == kStateType)
            return restored;

        juce::ValueTree renamed (kStateType);
        renamed.copyPropertiesAndChildrenFrom (restored, nullptr);
        return renamed;
    }

    bool isFiniteAsFloat (double value) noexcept
    {
        return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
    }
}

void TessmarLTCGeneratorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    {
        const juce::ScopedLock sl (deviceLock);
        state.setProperty (kMtcInDev, mtcInDev, nullptr);
        state.setProperty (kMtcOutDev, mtcOutDev, nullptr);
    }

    // The mask's 64 bits as a signed number: bit 63 set is written negative.
    state.setProperty (kLtcOutMask, (juce::int64) ltcOutMask.load(), nullptr);
    state.setProperty (kLtcInCh, ltcInCh.load(), nullptr);
    state.setProperty (kRoutingPresets,
                       Ltc::formatRoutingPresets (routingPresetNames, routingPresetMasks, routingPresetInChannels),
                       nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TessmarLTCGeneratorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = Ltc::readStateXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (kStateType.toString()))
        return;

    auto newState = withStateType (juce::ValueTree::fromXml (*xml));
    if (! newState.isValid())
        return;

    const auto inId = newState.getProperty (kMtcInDev).toString();
    const auto outId = newState.getProperty (kMtcOutDev).toString();
    {
        const juce::ScopedLock sl (deviceLock);
        mtcInDev = inId;
        mtcOutDev = outId;
    }

    ltcOutMask.store (newState.hasProperty (kLtcOutMask)
                          ? (uint64_t) Ltc::readDecimalInt64 (newState.getProperty (kLtcOutMask).toString())
                          : kDefaultOutMask);

    ltcInCh.store (newState.hasProperty (kLtcInCh)
                       ? (int) juce::jlimit<int64_t> (0, Ltc::kMaxInputChannel,
                                                      Ltc::readDecimalInt64 (newState.getProperty (kLtcInCh).toString()))
                       : 0);

    auto presets = Ltc::parseRoutingPresets (newState.getProperty (kRoutingPresets).toString());
    routingPresetNames = std::move (presets.names);
    routingPresetMasks = std::move (presets.masks);
    routingPresetInChannels = std::move (presets.inputChannels);

    // A value that is not a finite number would reach the audio as NaN or
    // infinity: such a parameter keeps its current value.
    for (auto child : newState)
    {
        if (! child.hasType (kParamType) || ! child.hasProperty (kParamValue))
            continue;

        if (auto* current = parameters.getRawParameterValue (child.getProperty (kParamId).toString()))
            if (! isFiniteAsFloat ((double) child.getProperty (kParamValue)))
                child.setProperty (kParamValue, current->load(), nullptr);
    }

    parameters.replaceState (newState);

    // Devices open and close on the message thread only, and never for a
    // processor that has gone by the time the call runs.
    juce::MessageManager::callAsync ([processor = juce::WeakReference<TessmarLTCGeneratorAudioProcessor> (this), inId, outId]
    {
        if (auto* p = processor.get())
        {
            p->setMtcInputDevice (inId);
            p->setMtcOutputDevice (outId);
        }
    });
}
