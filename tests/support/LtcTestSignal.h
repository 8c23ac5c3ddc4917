#pragma once

// Test signals for the LTC decoder, in the tests and the benchmarks: an ideal
// biphase-mark square wave with exact (fractional) bit timing, so tests know
// on which sample each sync word completes, libltc's LTC, and band-limited
// noise.
#include "engine/LtcFrame.h"
#include "engine/Timecode.h"
#include "support/LibltcOracle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace LtcTestSignal
{

struct Options
{
    double sampleRate = 48000.0;
    int rateRow = 2;          // frame-rate row of the frames sent
    double speed = 1.0;       // 1.02 sends 2 % fast
    int64_t firstFrame = 0;   // absolute frame number of the first frame
    int frameCount = 10;
    float amplitude = 0.5f;
    // Lets a test corrupt frame i (0-based in the stream) before it is sent.
    std::function<void (int, Ltc::LtcBits&)> editFrame;
};

inline double samplesPerBit (const Options& o)
{
    return o.sampleRate / (Ltc::frameRateRow (o.rateRow).fps * o.speed * Ltc::kLtcFrameBits);
}

// The sample at which the decoder sees the sync word of frame i complete:
// the first sample at or after the middle of its bit 79.
inline int64_t syncSample (const Options& o, int frameIndex)
{
    return (int64_t) std::ceil (((double) frameIndex * Ltc::kLtcFrameBits + 79.5) * samplesPerBit (o));
}

// Writes a biphase-mark square wave bit by bit, keeping the exact
// (fractional) position and the level from one call to the next.
struct BiphaseWriter
{
    std::vector<float> out;
    float amplitude = 0.5f;
    double position = 0.0; // where the next bit starts, in samples
    bool high = true;      // the first bit boundary flips this to low

    void write (const std::vector<int>& bits, double bitLength)
    {
        for (int b : bits)
        {
            high = ! high; // every bit starts with a transition
            const double middle = position + bitLength * 0.5;
            position += bitLength;
            for (auto sample = (double) out.size(); sample < position; sample += 1.0)
            {
                const bool level = (b == 1 && sample >= middle) ? ! high : high;
                out.push_back (level ? amplitude : -amplitude);
            }
            if (b == 1)
                high = ! high; // a 1 also flips in its middle
        }
    }
};

inline std::vector<float> render (const Options& o)
{
    const auto& row = Ltc::frameRateRow (o.rateRow);
    BiphaseWriter writer;
    writer.amplitude = o.amplitude;
    for (int i = 0; i < o.frameCount; ++i)
    {
        Ltc::LtcBits bits;
        Ltc::buildLtcFrame (Ltc::framesToTimecode (o.firstFrame + i, row), row, bits);
        if (o.editFrame)
            o.editFrame (i, bits);
        writer.write ({ bits.begin(), bits.end() }, samplesPerBit (o));
    }
    return writer.out;
}

// libltc's LTC (edges with its rise time) for `count` frames from an absolute
// frame number at a table row. It runs off speed when told a sample rate off
// by the inverse.
inline std::vector<float> libltcFrames (double sampleRate, int row, int64_t firstFrame, int count, double dbfs = -6.0)
{
    const auto& rate = Ltc::frameRateRow (row);
    const auto start = Ltc::framesToTimecode (firstFrame, rate);
    Libltc::EncodeOptions o;
    o.sampleRate = sampleRate;
    o.fps = rate.fps;
    o.nominalFps = rate.nominalFps;
    o.dropFrame = rate.dropFrame;
    o.start = { start.hours, start.minutes, start.seconds, start.frames, start.dropFrame };
    o.frameCount = count;
    o.volumeDbfs = dbfs;
    return Libltc::encode (o);
}

// A second of libltc's 25 fps LTC from 00:00:00:00 at libltc's own level
// (-3 dBFS), the last frame's tail padded with silence.
inline std::vector<float> libltcSecondAt25 (double sampleRate)
{
    auto audio = libltcFrames (sampleRate, 2, 0, 25, -3.0);
    audio.resize ((size_t) std::lround (sampleRate), 0.0f);
    return audio;
}

// Absolute frame numbers of the frames libltc reads in the audio, at a table row.
inline std::vector<int64_t> framesLibltcReads (const std::vector<float>& audio, double sampleRate, int row)
{
    const auto& rate = Ltc::frameRateRow (row);
    std::vector<int64_t> frames;
    for (const auto& f : Libltc::decode (audio, sampleRate, rate.fps))
        frames.push_back (Ltc::timecodeToFrames (f.time.hours, f.time.minutes, f.time.seconds, f.time.frames, rate));
    return frames;
}

// Reproducible noise band-passed between lowHz and highHz (two one-pole
// high-passes and two one-pole low-passes).
inline std::vector<float> bandLimitedNoise (size_t count, double sampleRate, double lowHz, double highHz, uint32_t seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> gauss (0.0f, 1.0f);
    const float lp = (float) (1.0 - std::exp (-2.0 * M_PI * highHz / sampleRate));
    const float hp = (float) std::exp (-2.0 * M_PI * lowHz / sampleRate);

    std::vector<float> out (count);
    float l1 = 0, l2 = 0, h1 = 0, h2 = 0, x1 = 0, x2 = 0;
    for (auto& s : out)
    {
        const float x = gauss (random);
        l1 += lp * (x - l1);
        l2 += lp * (l1 - l2);
        h1 = hp * (h1 + l2 - x1);
        x1 = l2;
        h2 = hp * (h2 + h1 - x2);
        x2 = h1;
        s = 0.3f * h2;
    }
    return out;
}

// Second-order resonant low-pass (the usual biquad), as an analogue chain
// with a peak in its response: past the peak it rings after every edge.
struct ResonantLowPass
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    ResonantLowPass (double cornerHz, double q, double sampleRate)
    {
        const double w = 2.0 * M_PI * cornerHz / sampleRate, c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = b2 = (1.0 - c) / 2.0 / a0;
        b1 = (1.0 - c) / a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double operator() (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

// Scales to the given peak and rounds to 8-bit steps, as a cheap recorder does.
inline void quantiseTo8Bits (std::vector<float>& audio, float peak)
{
    float largest = 0.0f;
    for (float s : audio)
        largest = std::max (largest, std::abs (s));
    for (auto& s : audio)
        s = std::round (s / largest * peak * 127.0f) / 127.0f;
}

inline int zeroCrossings (const std::vector<float>& audio)
{
    int n = 0;
    for (size_t i = 1; i < audio.size(); ++i)
        n += (audio[i] >= 0.0f) != (audio[i - 1] >= 0.0f);
    return n;
}

} // namespace LtcTestSignal
