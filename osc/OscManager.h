#pragma once

#include <juce_core/juce_core.h>

class TessmarLTCGeneratorAudioProcessor;

namespace Ltc
{

// OSC bridge; created by the processor under the standalone wrapper only.
class OscManager
{
public:
    struct Config
    {
        bool enabled = false;
        int listenPort = 9000;
        juce::String listenInterface;
        juce::String targetHost { "127.0.0.1" };
        int targetPort = 9000;
        juce::String rootName { "admin" };
        juce::String sendInterface;
        int formatIndex = 0;
        juce::StringArray acceptedRoots;
        juce::Array<int> rootPermissions;
    };

    explicit OscManager (TessmarLTCGeneratorAudioProcessor& owner);
    ~OscManager();

    const Config& getConfig() const noexcept { return config; }

private:
    Config config;
    TessmarLTCGeneratorAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscManager)
};

} // namespace Ltc
