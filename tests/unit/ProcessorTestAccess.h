#pragma once

#include "engine/PluginProcessor.h"

// Drives the processor's private timer, which the framework would otherwise
// call every 4 ms on the message thread.
struct ProcessorTestAccess
{
    static void tick (TessmarLTCGeneratorAudioProcessor& p) { p.timerCallback(); }

    // Sets a parameter by its raw (denormalised) value through the tree.
    static void setParam (TessmarLTCGeneratorAudioProcessor& p, const char* id, float rawValue)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (rawValue));
    }
};
