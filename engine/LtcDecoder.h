#pragma once

#include "engine/LtcFrame.h"
#include "engine/Timecode.h"

#include <array>
#include <cstdint>

namespace Ltc
{

// LTC decoder state, run sample by sample on the audio thread only. It finds
// the edges of the biphase-mark signal, turns them into bits, recognises the
// sync word, decodes the frame, decides on lock and tracks the signal's speed.
class Decoder
{
public:
    // Decodes one block of the input channel. rateRow is the decodeFrameRate
    // row (clamped here); a change of sample rate or of the auto-detect switch,
    // or of the row while auto-detect is off, sets the decoder up afresh.
    void processSamples (const float* samples, int numSamples, double blockSampleRate,
                         bool autoDetectOn, int rateRow) noexcept;

    // Reads frame bits 0..63 from the ring (oldest entry first) into `decoded`.
    void decodeFrame() noexcept;

    // Frame rate the half-bit estimate stands for.
    double measuredFps() const noexcept { return sampleRate / (2.0 * halfBitSamples * kLtcFrameBits); }

    // Limits of the half-bit estimate: half a bit at 30 fps up to half a bit at 23.976 fps.
    double minHalfBitSamples() const noexcept { return sampleRate / 4800.0; }
    double maxHalfBitSamples() const noexcept { return sampleRate / 3836.16; }

    double sampleRate = 48000.0;
    double halfBitSamples = 12.0;
    std::array<int, kLtcFrameBits> bitRing {};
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
    int64_t lastSyncBitCount = -1; // bitCount at the last recognised sync word

private:
    void setUp (double blockSampleRate, int rateRow, bool autoDetectOn) noexcept;
    void loseLock() noexcept;
    bool edge() noexcept;
    bool syncWordAtRingEnd() const noexcept;
    bool onSyncWord() noexcept;
    bool isPlausibleFrameSpacing (double spacing) const noexcept;
    double limitHalfBit (double value) const noexcept;
};

} // namespace Ltc
