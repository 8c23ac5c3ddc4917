#include "engine/LtcDecoder.h"

#include <cmath>

namespace Ltc
{

namespace
{
    constexpr double kHalfBitsPerFrame = 2.0 * kLtcFrameBits;

    // A frame spacing counts as one plausible frame when its half-bit length
    // lies within the estimate's limits, widened by this fraction either way.
    constexpr double kPlausibleSpacingMargin = 0.01;

    // Spacings within this fraction of the estimate count as the same speed.
    constexpr double kSameSpeedTolerance = 0.01;

    // Seconds of agreeing frames before the speed counts as stable.
    constexpr double kStableSeconds = 5.0;
}

void Decoder::setUp (double blockSampleRate, int rateRow, bool autoDetectOn) noexcept
{
    sampleRate = blockSampleRate;
    halfBitSamples = blockSampleRate / (frameRateRow (rateRow).fps * kHalfBitsPerFrame);
    bitRing.fill (-1);
    ringPos = 0;
    bitCount = 0;
    lastLevel = false;
    sampleCounter = 0.0;
    atBitBoundary = true;
    loseLock(); // also puts the last edge at sample 0
    lastSyncBitCount = -1;
    samplesSinceSync = 0.0;
    decoded = Timecode { 0, 0, 0, 0, false };
    configuredSampleRate = blockSampleRate;
    configuredRateIndex = rateRow;
    configuredAutoDetect = autoDetectOn;
}

void Decoder::loseLock() noexcept
{
    locked = false;
    spacingMeasured = false;
    speedStable = false;
    stableSamples = 0.0;
    lastSyncSample = -1.0;
    lastEdgeSample = sampleCounter;
}

double Decoder::limitHalfBit (double value) const noexcept
{
    return value < minHalfBitSamples() ? minHalfBitSamples()
         : (value > maxHalfBitSamples() ? maxHalfBitSamples() : value);
}

bool Decoder::isPlausibleFrameSpacing (double spacing) const noexcept
{
    const double halfBit = spacing / kHalfBitsPerFrame;
    return halfBit >= minHalfBitSamples() * (1.0 - kPlausibleSpacingMargin)
        && halfBit <= maxHalfBitSamples() * (1.0 + kPlausibleSpacingMargin);
}

void Decoder::processSamples (const float* samples, int numSamples, double blockSampleRate,
                              bool autoDetectOn, int rateRow) noexcept
{
    rateRow = clampRateIndex (rateRow);
    autoDetect = autoDetectOn;

    if (std::abs (blockSampleRate - configuredSampleRate) > 1.0e-9
        || (! autoDetectOn && configuredRateIndex != rateRow)
        || configuredAutoDetect != autoDetectOn)
        setUp (blockSampleRate, rateRow, autoDetectOn);

    for (int i = 0; i < numSamples; ++i)
    {
        const bool level = samples[i] >= 0.0f; // NaN counts as below 0
        bool accepted = false;

        if (level != lastLevel)
            accepted = edge();

        lastLevel = level;
        sampleCounter += 1.0;

        if (locked)
        {
            samplesSinceSync += 1.0;
            if (samplesSinceSync > kHalfBitsPerFrame * 2.0 * halfBitSamples) // two frames without a sync word
                loseLock();
        }

        if (accepted)
        {
            lastFrameEndSample = blockStartSample + i;
            lastFrameEndOffset = i;
        }
    }

    blockStartSample += numSamples;
}

// Handles one level change; returns true when it completed an accepted sync word.
bool Decoder::edge() noexcept
{
    const double interval = sampleCounter - lastEdgeSample;
    lastEdgeSample = sampleCounter;

    if (! spacingMeasured && autoDetect)
    {
        // Until a frame spacing has been measured, follow the speed edge by edge;
        // a long interval counts as two halves.
        const double e = interval < 1.5 * halfBitSamples ? interval : interval * 0.5;
        halfBitSamples = limitHalfBit (0.9 * halfBitSamples + 0.1 * e);
    }

    if (! atBitBoundary)
    {
        atBitBoundary = true; // the middle edge of a 1 has passed; this one ends the bit
        return false;
    }

    // A short interval is the first half of a 1, a long one a whole 0.
    const bool isShort = interval < 1.5 * halfBitSamples;
    bitRing[(size_t) ringPos] = isShort ? 1 : 0;
    ringPos = (ringPos + 1) % kLtcFrameBits;
    ++bitCount;

    const bool accepted = syncWordAtRingEnd() && onSyncWord();
    atBitBoundary = ! isShort;
    return accepted;
}

bool Decoder::syncWordAtRingEnd() const noexcept
{
    if (bitCount < kLtcFrameBits)
        return false;

    for (int k = 0; k < (int) kLtcSyncWord.size(); ++k)
        if (bitRing[(size_t) ((ringPos + 64 + k) % kLtcFrameBits)] != kLtcSyncWord[(size_t) k])
            return false;

    return true;
}

// A sync word has just been recognised; returns true when it is accepted.
bool Decoder::onSyncWord() noexcept
{
    const double previous = lastSyncSample;
    const double spacing = previous >= 0.0 ? sampleCounter - previous : 0.0;
    const bool oneFrameOfBits = bitCount - lastSyncBitCount == kLtcFrameBits;
    lastSyncSample = sampleCounter;
    lastSyncBitCount = bitCount;

    if (autoDetect)
    {
        // Noise throws up a sync word now and then: while unlocked, only one
        // that closes a whole frame (80 bits, at a plausible spacing) after the
        // previous one locks. Only a plausible single-frame spacing may move the
        // speed estimate, so a sync word lost while locked (two frames) cannot
        // pass for a slower rate.
        const bool plausible = previous >= 0.0 && spacing > 0.0 && isPlausibleFrameSpacing (spacing);
        if (! locked && ! (plausible && oneFrameOfBits))
            return false;

        if (plausible)
        {
            const double e = spacing / kHalfBitsPerFrame;
            if (std::abs (e - halfBitSamples) / halfBitSamples <= kSameSpeedTolerance)
            {
                halfBitSamples = 0.85 * halfBitSamples + 0.15 * e;
                stableSamples += spacing;
                if (stableSamples >= kStableSeconds * sampleRate)
                    speedStable = true;
            }
            else
            {
                halfBitSamples = limitHalfBit (e);
                stableSamples = 0.0;
                speedStable = false;
            }
            spacingMeasured = true;
        }

        decodeFrame();
        locked = true;
        samplesSinceSync = 0.0;
        return true;
    }

    // Fixed rate: the time follows every sync word, the lock only those one
    // frame apart at the chosen rate.
    decodeFrame();

    if (previous < 0.0 || spacing <= 0.0)
    {
        locked = false;
        return false;
    }

    // As with auto-detect, acquiring the lock also needs a whole frame of bits.
    const double frameSamples = kHalfBitsPerFrame * halfBitSamples;
    locked = std::abs (spacing - frameSamples) <= kSameSpeedTolerance * frameSamples
          && (locked || oneFrameOfBits);
    if (locked)
        samplesSinceSync = 0.0;
    return locked;
}

void Decoder::decodeFrame() noexcept
{
    // Frame bit k sits k entries after the oldest ring entry.
    auto field = [this] (int firstBit, int width)
    {
        int value = 0;
        for (int i = 0; i < width; ++i)
            value |= (bitRing[(size_t) ((ringPos + firstBit + i) % kLtcFrameBits)] & 1) << i;
        return value;
    };

    const int frames = 10 * field (8, 2) + field (0, 4);
    const int seconds = 10 * field (24, 3) + field (16, 4);
    const int minutes = 10 * field (40, 3) + field (32, 4);
    const int hours = 10 * field (56, 2) + field (48, 4);

    decoded = Timecode { hours < 23 ? hours : 23, minutes < 59 ? minutes : 59,
                         seconds < 59 ? seconds : 59, frames < 29 ? frames : 29,
                         field (10, 1) != 0 };
}

} // namespace Ltc
