#pragma once

// The state a host keeps for a hosted instance, taken apart and put back
// together. JUCE's host wraps the component state (our block followed by the
// framework's own trailer) in an XML document of its own, in Base64.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace TestHost
{

inline juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
    {
        ADD_FAILURE() << "the host state holds no component state";
        return component;
    }
    component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    return component;
}

inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* element = head->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

// Our own block at the start of the component state: magic, length, text, zero.
inline size_t ownBlockSize (const juce::MemoryBlock& component)
{
    if (component.getSize() < 9)
        return 0;
    return 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
}

inline std::unique_ptr<juce::XmlElement> ownXmlOf (const juce::MemoryBlock& hostState)
{
    const auto component = componentStateOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) ownBlockSize (component));
}

inline juce::MemoryBlock saveOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

} // namespace TestHost
