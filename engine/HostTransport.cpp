#include "engine/HostTransport.h"

namespace Ltc
{

int rowForHostFrameRate (const juce::AudioPlayHead::FrameRate& rate, int fallbackRow) noexcept
{
    const int base = rate.getBaseRate() == 60 ? 30 : rate.getBaseRate();

    switch (base)
    {
        case 24: return rate.isPullDown() ? 0 : 1;
        case 25: return 2;
        case 30: return rate.isPullDown() ? (rate.isDrop() ? 3 : 4) : 5;
        default: return fallbackRow;
    }
}

double hostPositionSamples (const juce::AudioPlayHead::PositionInfo& info, double sampleRate) noexcept
{
    if (const auto samples = info.getTimeInSamples())
        return (double) *samples;

    if (const auto seconds = info.getTimeInSeconds())
        return *seconds * sampleRate;

    return 0.0;
}

} // namespace Ltc
