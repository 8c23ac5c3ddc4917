#include "engine/HostTransport.h"

#include <cmath>

namespace Ltc
{

namespace
{
    // A block's advance counts as steady within this fraction of the previous
    // block's length, plus a sample for a host that rounds its position: a
    // varispeed of 10 % either way still runs on.
    constexpr double kSteadyFraction = 0.12;

    // The speed a block runs at stays within these (a host that crawls or
    // races is followed at the limit and drawn in over the next blocks).
    constexpr double kMinSpeed = 0.5;
    constexpr double kMaxSpeed = 2.0;

    // Closer than this to the host's position or to its plain speed counts as
    // exact, so a host playing at its own speed gives the same output as
    // placing the generator at its position in every block.
    constexpr double kExact = 1.0e-6;
}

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

HostFollower::Step HostFollower::follow (double hostPosition, int numSamples, int64_t timeline) noexcept
{
    const double advance = hostPosition - lastHost;
    const bool steady = live && timeline == lastTimeline && advance > 0.0
                     && std::abs (advance - lastBlock) <= kSteadyFraction * lastBlock + 1.0;

    Step step { hostPosition, live ? hostSpeed : 1.0, true };
    if (steady)
    {
        hostSpeed = advance / lastBlock;
        const double behind = hostPosition - nextPosition;
        step.position = std::abs (behind) <= kExact ? hostPosition : nextPosition;
        step.speed = hostSpeed + (hostPosition - step.position) / numSamples;
        step.speed = std::abs (step.speed - 1.0) <= kExact ? 1.0 : juce::jlimit (kMinSpeed, kMaxSpeed, step.speed);
        step.replaced = false;
    }
    else if (! live)
    {
        hostSpeed = 1.0;
    }

    live = true;
    lastTimeline = timeline;
    lastHost = hostPosition;
    lastBlock = numSamples;
    nextPosition = step.position + step.speed * numSamples;
    return step;
}

} // namespace Ltc
