#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace Ltc
{

// One supported frame rate. Every rate the system stores or exchanges is an
// index (row) into the fixed table below, clamped to 0..5 before use.
struct FrameRateInfo
{
    juce::String name;
    double fps;      // exact frames per second
    int nominalFps;  // frame labels run 0 .. nominalFps - 1
    bool dropFrame;  // labels skip frame numbers (drop-frame counting)
};

constexpr int kNumFrameRates = 6;
constexpr int kDefaultRateIndex = 2; // "25"

using FrameRateTable = std::array<FrameRateInfo, kNumFrameRates>;

// Built once on first use; safe to call from any thread afterwards.
const FrameRateTable& getFrameRateTable();

inline int clampRateIndex (int index) noexcept { return juce::jlimit (0, kNumFrameRates - 1, index); }

inline const FrameRateInfo& frameRateRow (int index) { return getFrameRateTable()[(size_t) clampRateIndex (index)]; }

// The six rate names in row order: the choice list of every frame-rate parameter.
juce::StringArray getFrameRateNames();

// Row nearest to a measured frame rate; ties keep the earlier row, 29.97 is
// resolved by the drop flag, NaN or absurd rates give row 2.
int snapFpsToIndex (double fps, bool dropFrame);

// The highest value of each field of a label. The frame field's is the last
// frame of the 30-frame counts, the most any row has; a label read from
// outside (LTC, MTC) is held to these.
constexpr int kMaxHour = 23;
constexpr int kMaxMinute = 59;
constexpr int kMaxSecond = 59;
constexpr int kMaxFrame = 29;

// A plain timecode label (aggregate, no constructor).
struct Timecode
{
    int hours;
    int minutes;
    int seconds;
    int frames;
    bool dropFrame;
};

inline bool operator== (const Timecode& a, const Timecode& b) noexcept
{
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds
        && a.frames == b.frames && a.dropFrame == b.dropFrame;
}

inline bool operator!= (const Timecode& a, const Timecode& b) noexcept { return ! (a == b); }

// A whole timecode in one 32-bit word so it crosses threads in a single atomic:
// hours bits 18-22, minutes 12-17, seconds 6-11, frames 1-5, drop flag bit 0.
// Fields wider than their slot lose their high bits.
using PackedTimecode = uint32_t;

constexpr PackedTimecode packTimecode (int hours, int minutes, int seconds, int frames, bool dropFrame) noexcept
{
    return ((uint32_t) (hours & 0x1F) << 18) | ((uint32_t) (minutes & 0x3F) << 12)
         | ((uint32_t) (seconds & 0x3F) << 6) | ((uint32_t) (frames & 0x1F) << 1)
         | (dropFrame ? 1u : 0u);
}

constexpr PackedTimecode packTimecode (const Timecode& tc) noexcept
{
    return packTimecode (tc.hours, tc.minutes, tc.seconds, tc.frames, tc.dropFrame);
}

constexpr Timecode unpackTimecode (PackedTimecode word) noexcept
{
    return Timecode { (int) ((word >> 18) & 0x1F), (int) ((word >> 12) & 0x3F),
                      (int) ((word >> 6) & 0x3F), (int) ((word >> 1) & 0x1F), (word & 1u) != 0 };
}

// Absolute frame number (frames that exist from 00:00:00:00 at a row) to a
// label, wrapping modulo one day; negative numbers wrap too.
Timecode framesToTimecode (int64_t frame, const FrameRateInfo& row) noexcept;

// Label to absolute frame number. A drop-frame label that does not exist is
// raised to the first one that does; no range clamp (callers limit inputs).
int64_t timecodeToFrames (int hours, int minutes, int seconds, int frames, const FrameRateInfo& row) noexcept;

// Frames in one day at a row (drop-frame rows count only existing labels).
int64_t framesPerDay (const FrameRateInfo& row) noexcept;

// "HH:MM:SS:FF", or "HH:MM:SS;FF" for drop-frame; fields are not clamped.
juce::String timecodeToString (const Timecode& tc);

} // namespace Ltc
