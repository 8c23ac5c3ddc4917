#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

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

// Follow DAW's clock. While the host's position moves on steadily (each block
// within about a tenth of the previous block's length) the generator runs on
// from where it stands, at the host's speed, drawn onto the host's position
// over one block, so varispeed never cuts a frame. Any other move (start of
// playback, a locate, a loop, another frame rate or start time) re-places it
// at the host's position: a discontinuity.
class HostFollower
{
public:
    struct Step
    {
        double position; // samples since the start time (at the table rate) at the block start
        double speed;    // host samples per output sample in this block
        bool replaced;   // placed afresh at the host's position
    };

    // For a block of numSamples whose start the host puts at hostPosition;
    // timeline tells apart numberings (frame-rate row and start frame).
    Step follow (double hostPosition, int numSamples, int64_t timeline) noexcept;

    // Nothing is sent in this block: the next block is placed afresh.
    void stop() noexcept { live = false; }

private:
    bool live = false;
    int64_t lastTimeline = 0;
    double lastHost = 0.0;     // host position at the last block's start
    int lastBlock = 0;
    double hostSpeed = 1.0;    // host advance per sample over the last block
    double nextPosition = 0.0; // where this block's run ends
};

} // namespace Ltc
