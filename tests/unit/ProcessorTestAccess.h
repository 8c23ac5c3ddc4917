#pragma once

#include "GeneratorHarness.h"

// Drives the processor's private timer, which the framework would otherwise
// call every 4 ms on the message thread.
struct ProcessorTestAccess
{
    static void tick (TessmarLTCGeneratorAudioProcessor& p) { p.timerCallback(); }
};
