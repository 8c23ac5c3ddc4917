#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Ltc
{

// Frame-rate row for the rate a host reports in Follow DAW: 24 (pull-down:
// 23.976), 25, 30 or 60 (pull-down: 29.97 drop or non-drop); any other base
// rate keeps fallbackRow.
int rowForHostFrameRate (const juce::AudioPlayHead::FrameRate& rate, int fallbackRow) noexcept;

// The host's position in samples: its time in samples, else its time in
// seconds at sampleRate, else 0. May be any double, NaN included: the caller
// decides what it can use.
double hostPositionSamples (const juce::AudioPlayHead::PositionInfo& info, double sampleRate) noexcept;

} // namespace Ltc
