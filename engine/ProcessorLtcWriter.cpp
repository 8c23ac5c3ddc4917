// The audio thread: the LTC square wave written from the position the block's
// steps worked out (ProcessorAudio.cpp), to the output channels of the mask.
// Nothing here allocates, locks or calls the system.
#include "engine/PluginProcessor.h"

#include "engine/LtcFrame.h"

#include <cmath>
#include <limits>

using Processor = TessmarLTCGeneratorAudioProcessor;

namespace
{
    // The "Output Level" parameter's default, used when its value is not a number.
    constexpr float kDefaultOutputLevelDb = -12.0f;

    constexpr double kIntLimit = 2147483648.0;

    // (int) std::ceil (x), without the rounding to a double in between.
    int ceilToInt (double x) noexcept
    {
        if (! (x > -kIntLimit - 1.0 && x <= kIntLimit - 1.0))
            return std::numeric_limits<int>::min(); // what x86 makes of a ceiling beyond the range (or NaN)
        const int t = (int) x;
        return (double) t < x ? t + 1 : t;
    }

    // Sets dest[from .. to) to value. Runs are written in order, so writing in
    // groups of four may run up to three samples past `to` (the next run
    // overwrites them), but never past `limit`, the end of the block.
    void fillRun (float* dest, int from, int to, int limit, float value) noexcept
    {
        int k = from;
        if (to + 3 <= limit)
            for (; k < to; k += 4)
            {
                dest[k] = value;
                dest[k + 1] = value;
                dest[k + 2] = value;
                dest[k + 3] = value;
            }
        else
            for (; k < to; ++k)
                dest[k] = value;
    }
}

// Every selected channel carries the same signal, every other output is
// silent; each channel is written once.
void Processor::writeLtc (juce::AudioBuffer<float>& buffer, int outputs, const BlockTiming& timing) noexcept
{
    generating.store (true);
    float levelDb = raw.outputLevelDb->load();
    if (! std::isfinite (levelDb))
        levelDb = kDefaultOutputLevelDb;
    const float gain = std::pow (10.0f, levelDb / 20.0f);

    startBlockAt (timing);

    // Placed afresh inside a frame (a jump, a loop, another rate, the start of
    // playback), the generator sends nothing of that frame: its first bits
    // would belong to the old time. The new time starts whole at the next frame.
    if (timing.replaced)
        holdFrame = timing.position - (double) frameOffset * timing.samplesPerFrame >= 1.0;

    const uint64_t mask = ltcOutMask.load();
    auto selected = [mask] (int channel) { return ((mask >> (channel % 64)) & 1u) != 0; };

    int first = 0;
    while (first < outputs && ! selected (first))
        ++first;

    const int numSamples = timing.numSamples;
    const double samplesPerBit = timing.samplesPerBit / timing.speed; // output samples per bit
    float* dest = first < outputs ? buffer.getWritePointer (first) : nullptr;
    const int held = holdFrame ? renderLtc<true> (dest, 0, gain, samplesPerBit, timing) : 0;
    renderLtc<false> (dest, held, gain, samplesPerBit, timing);

    for (int c = 0; c < outputs; ++c)
    {
        if (c == first)
            continue;
        if (dest != nullptr && selected (c))
            buffer.copyFrom (c, 0, dest, numSamples);
        else
            buffer.clear (c, 0, numSamples);
    }
}

// Sets the bit state for the block's position (in samples of the table rate)
// from the start time; bitPhase is in samples sent at the block's speed.
void Processor::startBlockAt (const BlockTiming& timing) noexcept
{
    const double r = timing.position - (double) frameOffset * timing.samplesPerFrame;
    // Rounding can put the very end of a frame at bit 80.
    const double bit = juce::jlimit (0.0, (double) (Ltc::kLtcFrameBits - 1), std::trunc (r / timing.samplesPerBit));
    bitIndex = (int) bit;
    bitPhase = (r - bitIndex * timing.samplesPerBit) / timing.speed;

    buildFrameBits (timing.startFrames + frameOffset, *timing.rate);

    // Every frame starts low; each 0 bit flips the level at its end.
    int zeros = 0;
    for (int k = 0; k < bitIndex; ++k)
        zeros += ltcBits[(size_t) k] == 0 ? 1 : 0;
    levelHigh = (zeros & 1) != 0;
}

// Puts the bits of the given absolute frame into ltcBits.
void Processor::buildFrameBits (int64_t frame, const Ltc::FrameRateInfo& rate) noexcept
{
    if (frame == ltcBitsFrame && &rate == ltcBitsRate)
        return;
    Ltc::buildLtcFrame (Ltc::framesToTimecode (frame, rate), rate, ltcBits);
    ltcBitsFrame = frame;
    ltcBitsRate = &rate;
}

// Writes the biphase-mark square wave into dest[from .. end of the block)
// (dest may be null when no output channel is selected) and advances the bit
// state. The state lives in locals, and each bit is written as runs of equal
// samples: the samples of a bit are those whose phase (phase, phase + 1, ...)
// is below samplesPerBit (output samples), and in a 1 bit those from
// samplesPerBit / 2 on are inverted. A held frame (held) is written at the
// level every frame ends on, so the next one starts with its usual
// transition; its run stops where the frame ends. Returns where it stopped.
template <bool held>
int Processor::renderLtc (float* dest, int from, float gain, double samplesPerBit, const BlockTiming& timing) noexcept
{
    const int numSamples = timing.numSamples;
    const int64_t startFrames = timing.startFrames;
    const auto& rate = *timing.rate;
    const double halfBit = samplesPerBit * 0.5;
    // After the block's first bit a bit starts within a sample of its
    // boundary, so its length in samples is ceil (samplesPerBit - phase)
    // = top or top - 1: tested first, which keeps the library's rounding
    // off the chain from one bit to the next.
    const double top = std::ceil (samplesPerBit);
    double phase = bitPhase;
    int bit = bitIndex;
    bool high = levelHigh;
    int j = from;

    while (j < numSamples)
    {
        const int b = ltcBits[(size_t) bit];
        // At least one sample: a block may start on the very end of a bit.
        // (A length beyond the int range counts as one, as a conversion
        // of it to int would give.)
        const double x = samplesPerBit - phase;
        const double whole = (x <= top && x > top - 1.0) ? top
                           : (x <= top - 1.0 && x > top - 2.0) ? top - 1.0 : std::ceil (x);
        const double length = whole >= 1.0 && whole < kIntLimit ? whole : 1.0;
        const int inBit = (int) length;
        const int here = juce::jmin (inBit, numSamples - j);

        if (dest != nullptr)
        {
            if constexpr (held)
            {
                fillRun (dest, j, j + here, numSamples, gain);
            }
            else
            {
                const int firstHalf = b == 1 ? juce::jlimit (0, here, ceilToInt (halfBit - phase)) : here;
                const float level = high ? gain : -gain;
                fillRun (dest, j, j + firstHalf, numSamples, level);
                fillRun (dest, j + firstHalf, j + here, numSamples, -level);
            }
        }
        j += here;

        if (here < inBit)
        {
            phase += here; // the block ends inside this bit
            break;
        }

        phase = (phase + length) - samplesPerBit;
        if (b == 0)
            high = ! high; // every bit boundary carries a transition
        if (++bit >= Ltc::kLtcFrameBits)
        {
            bit = 0;
            ++frameOffset;
            buildFrameBits (startFrames + frameOffset, rate);
            currentFrame.store (startFrames + frameOffset);
            if constexpr (held)
            {
                holdFrame = false;
                break;
            }
        }
    }

    bitPhase = phase;
    bitIndex = bit;
    levelHigh = high;
    return j;
}
