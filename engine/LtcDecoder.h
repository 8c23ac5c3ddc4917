#pragma once

#include "engine/LtcFrame.h"
#include "engine/Timecode.h"

#include <array>
#include <cstdint>

struct DecoderTestAccess;

namespace Ltc
{

// LTC decoder state, used on the audio thread only. It finds the edges of the
// biphase-mark signal, turns them into bits, recognises the sync word, decodes
// the frame, decides on lock and tracks the signal's speed.
//
// An edge is a change of level decided with hysteresis: the level turns high
// when a sample reaches the rising threshold and low when one falls below the
// falling threshold (a NaN counts as below). The thresholds sit either side of
// the centre of the signal's recent peaks, a fraction of its half peak-to-peak
// away, so ringing and noise near the centre make no edges. They are worked out
// again after every envelope window of samples, and stay put within one; before
// any signal both are 0, which is the plain sign test. A window that swings
// less than the gap between them shows a fall in level: they move down to it
// at once, and the samples since the last edge are walked again.
class Decoder
{
public:
    // Decodes one block of the input channel. rateRow is the decodeFrameRate
    // row (clamped here); a change of sample rate or of the auto-detect switch,
    // or of the row while auto-detect is off, sets the decoder up afresh.
    void processSamples (const float* samples, int numSamples, double blockSampleRate,
                         bool autoDetectOn, int rateRow) noexcept
    {
        decodeBlock (samples, numSamples, blockSampleRate, autoDetectOn, rateRow, Scan::bulk);
    }

    // The status the processor publishes: the lock, whether the measured
    // speed has been stable for a while, and the time of the last frame
    // decoded (with a fixed rate and no lock, of every sync word recognised).
    bool isLocked() const noexcept { return locked; }
    bool isSpeedStable() const noexcept { return speedStable; }
    const Timecode& decodedTime() const noexcept { return decoded; }

    // Speed of the incoming frames, as their spacing measures it, in frames per
    // second. With auto-detect it is the rate the half-bit estimate stands for;
    // a fixed rate locks by the table's half bit and measures the spacing of
    // the frames it locks to beside it (the table's rate until it has).
    double measuredFps() const noexcept { return sampleRate / (kHalfBitsPerBit * measuredHalfBitSamples() * kLtcFrameBits); }

    // Where the last frame taken ended: the sample its sync word completed
    // on, counted on the block clock, and its index in the block it was taken
    // in (negative when its edges were found again in an earlier block's
    // samples). It stays until a later frame is taken or it is forgotten.
    struct FrameEdge
    {
        double sample = -1.0; // negative: none
        double offset = 0.0;

        bool exists() const noexcept { return sample >= 0.0; }
    };
    FrameEdge lastFrameEdge() const noexcept { return { lastFrameEndSample, lastFrameEndOffset }; }

    // The last frame's edge may not be used (for alignment, or as a new frame).
    void forgetLastFrameEdge() noexcept { lastFrameEndSample = -1.0; }

    // The block clock counts the samples given since it was restarted (at
    // 0: playback prepared afresh); an edge counted on the old one is
    // forgotten. Nothing else of the decoder changes.
    void restartBlockClock() noexcept
    {
        blockStartSample = 0.0;
        lastFrameEndSample = -1.0;
    }

private:
    // Tests reach the state below, and the other walks, through this alone.
    friend struct ::DecoderTestAccess;

    // How a block is walked. All three give the same bits, times and state;
    // the per-sample walk is the plain reference the bulk ones are held to.
    enum class Scan { bulk, bulkPortable, perSample };

    // Biphase mark sends a bit as two halves: a 1 changes level in its middle.
    static constexpr double kHalfBitsPerBit = 2.0;
    static constexpr double kHalfBitsPerFrame = kHalfBitsPerBit * kLtcFrameBits;

    void decodeBlock (const float* samples, int numSamples, double blockSampleRate,
                      bool autoDetectOn, int rateRow, Scan scan) noexcept;

    // Reads frame bits 0..63 from the ring (oldest entry first) into `decoded`.
    void decodeFrame() noexcept;

    // Half a bit of the incoming frames, as measured; bits are read by it.
    // (At a fixed rate the table's would misread LTC 1 % off where a half-bit
    // is about 2 samples, 8 kHz at 25 fps: 2.02 samples measure 3, 1.5 of 2.)
    double measuredHalfBitSamples() const noexcept { return autoDetect ? halfBitSamples : fixedRateMeasuredHalfBit; }

    // Limits of the half-bit estimate: half a bit at 30 fps run 10 % fast up to
    // half a bit at 23.976 fps run 10 % slow, so off-speed tape still decodes.
    double minHalfBitSamples() const noexcept { return sampleRate / (kFastestFps * kMaxVarispeed * kHalfBitsPerFrame); }
    double maxHalfBitSamples() const noexcept { return sampleRate / (kSlowestFps * kMinVarispeed * kHalfBitsPerFrame); }

    static constexpr double kFastestFps = 30.0;
    static constexpr double kSlowestFps = 23.976;
    static constexpr double kMaxVarispeed = 1.10;
    static constexpr double kMinVarispeed = 0.90;

    // Samples per envelope window: the thresholds stay put within one, so the
    // search for the next edge is a plain comparison that can run in bulk; it
    // is short against the envelope's time constant at every sample rate.
    static constexpr int kEnvelopeWindow = 32;

    double sampleRate = 48000.0;
    double halfBitSamples = 12.0;
    std::array<int, kLtcFrameBits> bitRing {};
    std::array<double, kLtcFrameBits> bitSamples {}; // sampleCounter when each ring entry was stored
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
    double samplesSinceSync = 0.0; // while locked: samples since the last frame taken
    Timecode decoded { 0, 0, 0, 0, false };
    double configuredSampleRate = 0.0;
    int configuredRateIndex = -1;
    bool configuredAutoDetect = true;
    double blockStartSample = 0.0;
    double lastFrameEndSample = -1.0;
    // In-block index of that sync word; negative when it lay in an earlier
    // block (its edges found again after a fall in level).
    double lastFrameEndOffset = 0.0;
    // With a fixed rate, half a bit as the spacing of the frames locked to
    // measures it (spacingMeasured: since the set-up or the loss of lock).
    double fixedRateMeasuredHalfBit = 12.0;
    // Interval lengths, in samples, from the half bit bits are read by: below
    // the first an interval is a half bit, and LTC has none outside the others.
    double shortIntervalBelow = 18.0;
    double ltcIntervalFrom = 6.0;
    double ltcIntervalTo = 30.0;
    double lockTimeoutSamples = 6720.0; // samples without a frame taken that end a lock
    int64_t lastSyncBitCount = -1; // bitCount at the last recognised sync word
    uint32_t recentBits = 0;       // the last bits received, newest in bit 0
    // The last interval that LTC cannot have falls in this bit (counted as
    // bitCount counts; the second half of a 1 belongs to the 1, so that it
    // stays out of the next frame); -1 = none since the set-up.
    int64_t lastViolationBit = -1;

    // Edge decision: peaks of the signal followed window by window, and the
    // thresholds they give for the current window.
    float envelopeHigh = 0.0f;
    float envelopeLow = 0.0f;
    float windowHigh = 0.0f;       // extremes of the current window so far (0 included)
    float windowLow = 0.0f;
    int windowFill = 0;            // samples of the current window so far
    float risingThreshold = 0.0f;
    float fallingThreshold = 0.0f;
    float envelopeFollow = 0.0f;   // fraction of the way to a lower peak the envelope moves per window

    // The input's latest samples before the current block, as a ring, for a
    // walk again after a fall in level.
    static constexpr int kHistorySize = 512;
    static_assert ((kHistorySize & (kHistorySize - 1)) == 0, "the ring wraps by a mask");
    std::array<float, kHistorySize> history {};
    int historyEnd = 0;            // ring position after the newest sample
    int historyCount = 0;          // samples kept, at most replaySpan
    int replaySpan = 0;            // samples a walk again looks back at most
    double walkStartCounter = 0.0; // sampleCounter at the current block's first sample

    template <bool simd> void walkInBulk (const float* samples, int numSamples) noexcept;
    void walkPerSample (const float* samples, int numSamples) noexcept;
    void walkSample (float x, int index) noexcept;
    void markFrameEdgeAt (int index) noexcept;
    void advanceWithoutEdge (int64_t count) noexcept;
    void loseLockWithin (int64_t count) noexcept;
    bool endEnvelopeWindow() noexcept;
    void walkAgainSinceLastEdge (const float* samples, int end) noexcept;
    void keepHistory (const float* samples, int numSamples) noexcept;
    void setUp (double blockSampleRate, int rateRow, bool autoDetectOn) noexcept;
    void loseLock() noexcept;
    bool edge() noexcept;
    bool syncWordAtRingEnd() const noexcept;
    bool onSyncWord (double frameStart) noexcept;
    void measureSpeed (double spacing) noexcept;
    void measureFixedRateSpacing (double spacing) noexcept;
    bool isPlausibleFrameSpacing (double spacing) const noexcept;
    double limitHalfBit (double value) const noexcept;
    double longestInterval (double halfBit) const noexcept;
    void workOutLimits() noexcept;
};

} // namespace Ltc
