#pragma once

// Helpers for tests of the saved state: saving, restoring and crafting blocks.
#include "engine/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <string>

namespace TestSupport
{
    using Processor = TessmarLTCGeneratorAudioProcessor;

    inline juce::MemoryBlock save (Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    inline void restore (Processor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    inline juce::MemoryBlock blockOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // A block in the framework's binary form around any text: magic number,
    // declared length (the text's own unless given), the text and a zero byte.
    inline juce::MemoryBlock rawBlock (const std::string& text, int64_t declaredLength = -1)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) (declaredLength < 0 ? (int64_t) text.size() : declaredLength));
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // A fresh instance's state with root attributes set (a value of nullptr
    // removes the attribute).
    struct Attribute { const char* name; const char* value; };

    inline juce::MemoryBlock freshStateWith (std::initializer_list<Attribute> attributes)
    {
        Processor fresh;
        auto xml = xmlOf (save (fresh));
        for (const auto& a : attributes)
        {
            if (a.value == nullptr)
                xml->removeAttribute (a.name);
            else
                xml->setAttribute (a.name, juce::String::fromUTF8 (a.value));
        }
        return blockOf (*xml);
    }

    // Sets the "value" of one PARAM child in a state.
    inline juce::MemoryBlock withParamValue (const juce::MemoryBlock& block, const juce::String& id, const juce::String& value)
    {
        auto xml = xmlOf (block);
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                child->setAttribute ("value", value);
        return blockOf (*xml);
    }

    inline juce::String settingOf (Processor& p, const char* attribute)
    {
        return xmlOf (save (p))->getStringAttribute (attribute);
    }
}
