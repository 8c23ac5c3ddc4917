#pragma once

// Loads the built VST3 bundle through JUCE's own VST3 hosting, as a host does.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace TestHost
{

inline juce::File bundleFile() { return juce::File (TCT_VST3_BUNDLE); }

inline juce::PluginDescription describePlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundleFile().getFullPathName());
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in class in " << bundleFile().getFullPathName() << ", found " << found.size();
        return {};
    }
    return *found[0];
}

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describePlugin(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Parameter of a hosted instance by its name as the host lists it.
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (256) == name)
            return p;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

// Sets a parameter by its real value through the host's normalised interface.
inline void setParameterValue (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
{
    if (auto* p = findParameter (plugin, name))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }
}

} // namespace TestHost
