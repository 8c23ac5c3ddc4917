#pragma once

#include "engine/Timecode.h"

#include <array>
#include <cstdint>

namespace Ltc
{

// LTC decoder state, run sample by sample on the audio thread only.
class Decoder
{
public:
    double sampleRate = 48000.0;
    double halfBitSamples = 12.0;
    std::array<int, 80> bitRing {};
    int ringPos = 0;
    int64_t bitCount = 0;
    bool lastLevel = false;
    double lastEdgeSample = 0.0;
    double sampleCounter = 0.0;
    bool atBitBoundary = true;
    bool locked = false;
    bool spacingMeasured = false;
    bool speedStable = false;
    double stableSamples = 0.0;
    bool autoDetect = true;
    double lastSyncSample = -1.0;
    double samplesSinceSync = 0.0;
    Timecode decoded { 0, 0, 0, 0, false };
    double configuredSampleRate = 0.0;
    int configuredRateIndex = -1;
    bool configuredAutoDetect = true;
    double blockStartSample = 0.0;
    double lastFrameEndSample = -1.0;
    double lastFrameEndOffset = 0.0;
};

} // namespace Ltc
