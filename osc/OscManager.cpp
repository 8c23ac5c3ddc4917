#include "osc/OscManager.h"

#include "engine/PluginProcessor.h"

namespace Ltc
{

OscManager::OscManager (TessmarLTCGeneratorAudioProcessor& owner) : processor (owner)
{
    juce::ignoreUnused (processor);
}

OscManager::~OscManager() = default;

} // namespace Ltc
