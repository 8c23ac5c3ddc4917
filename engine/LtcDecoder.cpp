#include "engine/LtcDecoder.h"
#include "engine/LtcEdgeScan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Ltc
{

namespace
{
    // A frame spacing counts as one plausible frame when its half-bit length
    // lies within the estimate's limits, widened by this fraction either way.
    constexpr double kPlausibleSpacingMargin = 0.01;

    // Spacings within this fraction of the estimate count as the same speed.
    constexpr double kSameSpeedTolerance = 0.01;

    // An interval shorter than this many half-bits is a half-bit (the first
    // half of a 1, or its second), a longer one a whole 0: halfway between
    // the two lengths biphase mark has.
    constexpr double kShortIntervalBelow = 1.5;

    // Biphase mark only has intervals of one and two half-bits. One shorter
    // than this, or longer than the next, or a long second half of a 1, cannot
    // come from LTC: noise that forms a sync word shows them, a frame with
    // any of them is not taken. Halfway to the next nearest length each way.
    constexpr double kShortestInterval = 0.5;
    constexpr double kLongestInterval = 2.5;

    // Edges fall on whole samples: a half-bit measures up to a sample more,
    // and a whole bit up to a sample less, than it lasts. From 1.5 samples
    // per half-bit on the two always lie either side of the 1.5 half-bit
    // threshold that tells them apart; below it they can meet, and frames are
    // read only now and then, so none is taken (the lowest sample rates).
    constexpr double kFewestSamplesPerHalfBit = 1.5;

    // So a span between two edges lasts up to this many samples more or
    // less than it measures.
    constexpr double kEdgeRounding = 1.0;

    // Until a frame spacing has been measured, the half-bit estimate moves
    // this fraction of the way to each interval's measure: the edges of a
    // few bits bring it near a new speed, and one misplaced edge (ringing,
    // a click) moves it little.
    constexpr double kEdgeFollowWeight = 0.1;

    // A frame read whole at the estimated speed moves the estimate this
    // fraction of the way to its own spacing: the whole-sample rounding of
    // the spacings averages out over a few frames, and the estimate still
    // follows a slow drift of the source within about half a second.
    constexpr double kSpacingWeight = 0.15;

    // Moves an estimate `weight` of the way to a new measure.
    constexpr double smoothed (double estimate, double measure, double weight) noexcept
    {
        return (1.0 - weight) * estimate + weight * measure;
    }

    // A sample rate that differs from the set-up's by more than this, in
    // hertz, is a new one (any real change, never the last bit of a double).
    constexpr double kSampleRateTolerance = 1.0e-9;

    // Windows a walk again after a fall in level looks back, besides the
    // longest interval (see setUp).
    constexpr int kWindowsToSeeAFall = 2;

    // A lock that takes no frame for this many frame periods ends, so the
    // time it shows is never older than that. Two frames in a row may be lost
    // (a click can spoil its own frame and the next): the lock ends half a
    // frame after the third is due.
    constexpr double kFramesWithoutFrame = 3.5;

    // Seconds of agreeing frames before the speed counts as stable.
    constexpr double kStableSeconds = 5.0;

    // The sync word as the newest 16 bits of recentBits (its first bit the oldest).
    constexpr uint32_t syncWordAsRecentBits()
    {
        uint32_t bits = 0;
        for (int b : kLtcSyncWord)
            bits = (bits << 1) | (uint32_t) b;
        return bits;
    }
    constexpr uint32_t kSyncWordBits = syncWordAsRecentBits();
    constexpr uint32_t kSyncWordMask = (1u << kLtcSyncWord.size()) - 1u;
    static_assert (kSyncWordBits == 0x3FFD);

    // Fraction of the half peak-to-peak, either side of the centre, that a
    // sample must pass to change the level. Ringing after a transition (one
    // real capture: about two zero crossings per transition) stays inside it,
    // while the delay it adds to slow, filtered edges stays small.
    constexpr float kHysteresis = 0.3f;

    // Time constant with which a peak falls towards lower ones: several bits
    // long, so a long 0 bit hardly moves it. (A fall the thresholds can no
    // longer see is followed at once instead: see endEnvelopeWindow.)
    constexpr double kEnvelopeFallSeconds = 0.003;

    // Largest magnitude the envelope takes in, so an infinite sample cannot
    // pin the thresholds for good.
    constexpr float kEnvelopeLimit = 1000.0f;

    // Peaks smaller than the step of 24-bit audio are only the envelope's
    // decay in silence: they are flushed to 0, which keeps denormals out.
    constexpr float kEnvelopeFloor = 1.0e-8f;
}

void Decoder::setUp (double blockSampleRate, int rateRow, bool autoDetectOn) noexcept
{
    sampleRate = blockSampleRate;
    halfBitSamples = blockSampleRate / (frameRateRow (rateRow).fps * kHalfBitsPerFrame);
    fixedRateMeasuredHalfBit = halfBitSamples;
    bitRing.fill (-1);
    bitSamples.fill (0.0);
    ringPos = 0;
    bitCount = 0;
    lastLevel = false;
    sampleCounter = 0.0;
    atBitBoundary = true;
    loseLock(); // also puts the last edge at sample 0
    lastSyncBitCount = -1;
    lastViolationBit = -1;
    recentBits = 0;
    samplesSinceSync = 0.0;
    decoded = Timecode { 0, 0, 0, 0, false };
    envelopeHigh = envelopeLow = windowHigh = windowLow = 0.0f;
    windowFill = 0;
    risingThreshold = fallingThreshold = 0.0f;
    envelopeFollow = (float) (1.0 - std::exp (-kEnvelopeWindow / (kEnvelopeFallSeconds * blockSampleRate)));
    // A missed edge lies at most a long interval before the fall, which shows
    // a window after the one it falls in.
    replaySpan = std::min (kHistorySize, (int) std::ceil (longestInterval (maxHalfBitSamples())) + kWindowsToSeeAFall * kEnvelopeWindow);
    historyEnd = historyCount = 0;
    workOutLimits();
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

// Edges fall on whole samples, so a whole bit can measure up to a sample
// longer than it is: at low sample rates that is more than half a half-bit
// (at 8 kHz, 30 fps run 5 % fast has whole bits of 3.2 samples that measure
// 4, past 2.5 half-bits of 3.97).
double Decoder::longestInterval (double halfBit) const noexcept
{
    return std::max (kLongestInterval * halfBit, kHalfBitsPerBit * halfBit + kEdgeRounding);
}

// The lengths intervals are judged by, from the half bit bits are read by,
// and the lock's timeout, from the half bit it locks by: worked out whenever
// they change, not at every edge.
void Decoder::workOutLimits() noexcept
{
    const double halfBit = measuredHalfBitSamples();
    shortIntervalBelow = kShortIntervalBelow * halfBit;
    ltcIntervalFrom = kShortestInterval * halfBit;
    ltcIntervalTo = longestInterval (halfBit);
    lockTimeoutSamples = kFramesWithoutFrame * kHalfBitsPerFrame * halfBitSamples;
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
        && halfBit <= maxHalfBitSamples() * (1.0 + kPlausibleSpacingMargin)
        && halfBit >= kFewestSamplesPerHalfBit;
}

void Decoder::decodeBlock (const float* samples, int numSamples, double blockSampleRate,
                           bool autoDetectOn, int rateRow, Scan scan) noexcept
{
    rateRow = clampRateIndex (rateRow);
    autoDetect = autoDetectOn;

    if (std::abs (blockSampleRate - configuredSampleRate) > kSampleRateTolerance
        || (! autoDetectOn && configuredRateIndex != rateRow)
        || configuredAutoDetect != autoDetectOn)
        setUp (blockSampleRate, rateRow, autoDetectOn);

    if (numSamples > 0)
    {
        walkStartCounter = sampleCounter;
        switch (scan)
        {
#if TCT_LTC_SCAN_SSE2
            case Scan::bulk:         walkInBulk<true> (samples, numSamples); break;
#else
            case Scan::bulk:
#endif
            case Scan::bulkPortable: walkInBulk<false> (samples, numSamples); break;
            case Scan::perSample:    walkPerSample (samples, numSamples); break;
        }
        keepHistory (samples, numSamples);
    }

    blockStartSample += numSamples;
}

// Moves the peaks (at once up to a higher one, gradually down to a lower one)
// and sets the thresholds for the next window. Returns true when the window's
// swing was narrower than the hysteresis band, so that it could not have
// passed both thresholds: the level has fallen below what they can see (a
// drop of more than 10 dB, or the end of a click that raised the peaks). The
// peaks then move down to the window's at once, and the edges missed are
// looked for again.
inline bool Decoder::endEnvelopeWindow() noexcept
{
    const float high = windowHigh < kEnvelopeLimit ? windowHigh : kEnvelopeLimit;
    const float low = windowLow > -kEnvelopeLimit ? windowLow : -kEnvelopeLimit;
    windowHigh = windowLow = 0.0f;
    windowFill = 0;
    // Peaks the same as the envelope's, as a steady digital signal has them in
    // every window: nothing moves.
    if (high == envelopeHigh && low == envelopeLow)
        return false;

    const bool levelFell = high - low < risingThreshold - fallingThreshold;
    if (levelFell)
    {
        envelopeHigh = high;
        envelopeLow = low;
    }
    else
    {
        envelopeHigh = high > envelopeHigh ? high : envelopeHigh + envelopeFollow * (high - envelopeHigh);
        envelopeLow = low < envelopeLow ? low : envelopeLow + envelopeFollow * (low - envelopeLow);
    }
    if (envelopeHigh < kEnvelopeFloor)
        envelopeHigh = 0.0f;
    if (envelopeLow > -kEnvelopeFloor)
        envelopeLow = 0.0f;

    const float centre = 0.5f * (envelopeHigh + envelopeLow);
    const float halfSpan = 0.5f * (envelopeHigh - envelopeLow);
    risingThreshold = centre + kHysteresis * halfSpan;
    fallingThreshold = centre - kHysteresis * halfSpan;
    return levelFell;
}

void Decoder::walkPerSample (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        windowHigh = x > windowHigh ? x : windowHigh;
        windowLow = x < windowLow ? x : windowLow;
        walkSample (x, i);

        if (++windowFill == kEnvelopeWindow && endEnvelopeWindow())
            walkAgainSinceLastEdge (samples, i + 1);
    }
}

// Between edges nothing but the counters moves, so a run without a level
// change is counted at once, just before the next edge or at the end of the
// block: the same sums, and the lock lost on the same sample, as counting one
// by one. The thresholds stay put within an envelope window, so the level
// changes of a window's stretch are found from two bit masks of it.
template <bool simd>
void Decoder::walkInBulk (const float* samples, int numSamples) noexcept
{
    static_assert (kEnvelopeWindow == 32, "a window's level changes are held in 32-bit masks");
    int64_t uncounted = 0; // samples walked past and not yet counted
    int i = 0;
    while (i < numSamples)
    {
        const int count = std::min (numSamples - i, kEnvelopeWindow - windowFill);
        uint32_t atOrAboveRising, atOrAboveFalling;
#if TCT_LTC_SCAN_SSE2
        if constexpr (simd)
        {
            if (count == kEnvelopeWindow)
                EdgeScan::scanWindowSse2 (samples, i, risingThreshold, fallingThreshold,
                                          atOrAboveRising, atOrAboveFalling, windowHigh, windowLow);
            else
            {
                EdgeScan::extendPeaksSse2 (samples, i, i + count, windowHigh, windowLow);
                EdgeScan::levelMasksSse2 (samples, i, count, risingThreshold, fallingThreshold, atOrAboveRising, atOrAboveFalling);
            }
        }
        else
#endif
        {
            EdgeScan::extendPeaksPortable (samples, i, i + count, windowHigh, windowLow);
            EdgeScan::levelMasksPortable (samples, i, count, risingThreshold, fallingThreshold, atOrAboveRising, atOrAboveFalling);
        }

        // Bit k set: sample i + k would change the current level (low turns
        // high at the rising threshold, high turns low below the falling one).
        for (int pos = 0; pos < count;)
        {
            const uint32_t changes = (lastLevel ? ~atOrAboveFalling : atOrAboveRising) & (~0u << pos)
                                   & (count == 32 ? ~0u : (1u << count) - 1u);
            if (changes == 0)
            {
                uncounted += count - pos;
                break;
            }

            const int k = EdgeScan::lowestSetBit (changes);
            advanceWithoutEdge (uncounted + (k - pos));
            const bool accepted = edge();
            lastLevel = ! lastLevel;
            uncounted = 1;
            if (accepted)
                markFrameEdgeAt (i + k);
            pos = k + 1;
        }

        windowFill += count;
        if (windowFill == kEnvelopeWindow && endEnvelopeWindow())
        {
            advanceWithoutEdge (uncounted);
            uncounted = 0;
            walkAgainSinceLastEdge (samples, i + count);
        }
        i += count;
    }
    advanceWithoutEdge (uncounted);
}

// One sample on its own: its level, the edge when the level changes, and the
// frame edge when that edge completed a frame. index counts in the block.
inline void Decoder::walkSample (float x, int index) noexcept
{
    const bool level = EdgeScan::levelAfter (x, lastLevel, risingThreshold, fallingThreshold);
    const bool completedFrame = level != lastLevel && edge();
    lastLevel = level;
    advanceWithoutEdge (1);

    if (completedFrame)
        markFrameEdgeAt (index);
}

inline void Decoder::markFrameEdgeAt (int index) noexcept
{
    lastFrameEndSample = blockStartSample + index;
    lastFrameEndOffset = index;
}

inline void Decoder::advanceWithoutEdge (int64_t count) noexcept
{
    if (count <= 0)
        return;

    if (locked)
    {
        if (samplesSinceSync + (double) count > lockTimeoutSamples)
        {
            loseLockWithin (count);
            return;
        }
        samplesSinceSync += (double) count;
    }
    sampleCounter += (double) count;
}

// The lock goes at the first sample that takes the count past the timeout.
void Decoder::loseLockWithin (int64_t count) noexcept
{
    const double limit = lockTimeoutSamples;
    auto pastLimit = [&] (int64_t n) { return samplesSinceSync + (double) n > limit; };
    auto n = (int64_t) std::max (0.0, std::floor (limit - samplesSinceSync)) + 1;
    while (n > 1 && pastLimit (n - 1))
        --n;
    while (! pastLimit (n))
        ++n;
    samplesSinceSync += (double) n;
    sampleCounter += (double) n;
    loseLock();
    sampleCounter += (double) (count - n);
}

// After a fall in level: the samples since the last edge (as far back as a
// missed edge can lie, and the history reaches) are walked again with the new
// thresholds, so the edges the old ones could not see are found where they
// were, and the frame the fall lies in is not lost. Nothing but the counters
// has moved since that edge, and the lock cannot have been lost in between
// (losing it puts the last edge there). `end` is the in-block index after the
// window just ended.
void Decoder::walkAgainSinceLastEdge (const float* samples, int end) noexcept
{
    const double now = sampleCounter;
    const double from = std::max ({ lastEdgeSample + 1.0, now - (double) replaySpan, walkStartCounter - (double) historyCount });
    if (from >= now)
        return;

    if (locked)
        samplesSinceSync -= now - from;
    sampleCounter = from;
    for (int back = (int) (now - from); back > 0; --back)
    {
        const int i = end - back; // in-block index, negative in earlier blocks
        walkSample (i >= 0 ? samples[i] : history[(size_t) ((historyEnd + i) & (kHistorySize - 1))], i);
    }
}

// Keeps the block's samples since the last edge (no walk again looks
// further back) for a walk again in a later block.
void Decoder::keepHistory (const float* samples, int numSamples) noexcept
{
    const double afterEdge = sampleCounter - 1.0 - lastEdgeSample;
    const int sinceEdge = afterEdge < (double) numSamples ? (afterEdge > 0.0 ? (int) afterEdge : 0) : numSamples;
    const int n = sinceEdge < replaySpan ? sinceEdge : replaySpan;
    for (int k = numSamples - n; k < numSamples;)
    {
        const int run = std::min (numSamples - k, kHistorySize - historyEnd);
        std::memcpy (history.data() + historyEnd, samples + k, sizeof (float) * (size_t) run);
        historyEnd = (historyEnd + run) & (kHistorySize - 1);
        k += run;
    }
    historyCount = sinceEdge == numSamples ? std::min (replaySpan, historyCount + numSamples) : n;
}

// Handles one level change; returns true when it completed an accepted sync word
// and the frame it ends was decoded.
bool Decoder::edge() noexcept
{
    const double interval = sampleCounter - lastEdgeSample;
    lastEdgeSample = sampleCounter;

    if (! spacingMeasured && autoDetect)
    {
        // Until a frame spacing has been measured, follow the speed edge by edge;
        // a long interval counts as two halves.
        const double e = interval < kShortIntervalBelow * halfBitSamples ? interval : interval / kHalfBitsPerBit;
        halfBitSamples = limitHalfBit (smoothed (halfBitSamples, e, kEdgeFollowWeight));
        workOutLimits();
    }

    const bool isShort = interval < shortIntervalBelow;
    const bool notLtc = interval < ltcIntervalFrom || interval > ltcIntervalTo;

    if (! atBitBoundary)
    {
        if (isShort)
        {
            if (notLtc)
                lastViolationBit = bitCount;
            atBitBoundary = true; // the middle edge of a 1 has passed; this one ends the bit
            return false;
        }
        // A 1 has two short halves: that 1 was misread (a click, or bits read
        // half a bit out of step), and this interval is a whole 0. Taking it
        // as one puts the bits back in step at once, so the frame after a
        // click in a sync word keeps its first bit.
        lastViolationBit = bitCount;
    }
    if (notLtc)
        lastViolationBit = bitCount + 1;

    // A short interval is the first half of a 1, a long one a whole 0. The
    // entry written over is the bit stored 80 bits back.
    const double frameStart = bitSamples[(size_t) ringPos];
    bitSamples[(size_t) ringPos] = sampleCounter;
    bitRing[(size_t) ringPos] = isShort ? 1 : 0;
    ringPos = ringPos + 1 < kLtcFrameBits ? ringPos + 1 : 0;
    ++bitCount;
    recentBits = (recentBits << 1) | (isShort ? 1u : 0u);

    const bool accepted = syncWordAtRingEnd() && onSyncWord (frameStart);
    atBitBoundary = ! isShort;
    return accepted;
}

bool Decoder::syncWordAtRingEnd() const noexcept
{
    return bitCount >= kLtcFrameBits && (recentBits & kSyncWordMask) == kSyncWordBits;
}

// A sync word has just been recognised; frameStart is when the bit 80 bits
// back (the last of the frame before) was stored. Returns true when it is
// accepted and its frame decoded into `decoded`: the frame the generator may
// jam to.
//
// Each frame is judged by its own 80 bits. It is well-formed when none of
// them holds an interval LTC cannot have and they span a plausible frame; it
// is read whole when, besides, the sync word before it was recognised (the
// spacing of the two is then the frame's own length). A sync word found in
// noise, or one closing a frame that ringing or a click misread, changes
// nothing: neither the time, nor the lock, nor the speed. Acquiring the lock
// needs a frame read whole; while locked, a well-formed frame is taken even
// when the sync word before it was damaged, but only frames read whole
// measure the speed.
bool Decoder::onSyncWord (double frameStart) noexcept
{
    const bool followsSyncWord = lastSyncSample >= 0.0 && lastSyncBitCount == bitCount - kLtcFrameBits;
    lastSyncSample = sampleCounter;
    lastSyncBitCount = bitCount;

    // Without the sync word before it, nothing but its span shows that the
    // frame's 80 bits are its own: a bit misread at its very start (its
    // violation falls just before them) and read again as two shifts them
    // all by a bit, so the span must be the frame's, to within half a bit.
    const double span = sampleCounter - frameStart;
    const double halfBit = measuredHalfBitSamples();
    const bool wellFormed = bitCount > kLtcFrameBits && lastViolationBit <= bitCount - kLtcFrameBits
                         && isPlausibleFrameSpacing (span)
                         && (followsSyncWord || std::abs (span - kHalfBitsPerFrame * halfBit) < halfBit);
    const bool readWhole = wellFormed && followsSyncWord;

    if (autoDetect)
    {
        if (! (locked ? wellFormed : readWhole))
            return false;
        if (readWhole)
            measureSpeed (span);
        locked = true;
        samplesSinceSync = 0.0;
        decodeFrame();
        return true;
    }

    // Fixed rate: while unlocked the time follows every sync word, and only a
    // frame read whole at the chosen rate locks; while locked, a well-formed
    // frame at another rate ends the lock.
    // (A span measures to a whole sample: at 8 kHz that is 0.4 % of a frame.)
    const double frameSamples = kHalfBitsPerFrame * halfBitSamples;
    const bool atChosenRate = std::abs (span - frameSamples) <= kSameSpeedTolerance * frameSamples + kEdgeRounding;
    if (! locked)
    {
        decodeFrame();
        if (! (readWhole && atChosenRate))
            return false;
    }
    else
    {
        if (! wellFormed)
            return false;
        decodeFrame();
        if (! atChosenRate)
        {
            locked = false;
            spacingMeasured = false;
            return false;
        }
    }
    if (readWhole)
        measureFixedRateSpacing (span);
    locked = true;
    samplesSinceSync = 0.0;
    return true;
}

// The estimate from the spacing of a frame read whole: smoothed while it
// agrees within the tolerance, replaced when the speed has changed.
void Decoder::measureSpeed (double spacing) noexcept
{
    const double e = spacing / kHalfBitsPerFrame;
    if (std::abs (e - halfBitSamples) / halfBitSamples <= kSameSpeedTolerance)
    {
        halfBitSamples = smoothed (halfBitSamples, e, kSpacingWeight);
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
    workOutLimits();
}

// The speed a fixed rate reads beside the table's, from frames read whole one
// frame apart: taken as it is first, then smoothed as auto-detect smooths.
void Decoder::measureFixedRateSpacing (double spacing) noexcept
{
    const double e = spacing / kHalfBitsPerFrame;
    if (spacingMeasured && std::abs (e - fixedRateMeasuredHalfBit) / fixedRateMeasuredHalfBit <= kSameSpeedTolerance)
        fixedRateMeasuredHalfBit = smoothed (fixedRateMeasuredHalfBit, e, kSpacingWeight);
    else
        fixedRateMeasuredHalfBit = e;
    spacingMeasured = true;
    workOutLimits();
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

    Timecode t { 0, 0, 0, 0, field (kLtcDropFrameBit, 1) != 0 };
    // Unrolled, the places are constants: as quick as the fields written out.
#pragma GCC unroll 8
    for (const auto& digit : kLtcDigits)
        t.*digit.field += (digit.tens ? 10 : 1) * field (digit.firstBit, digit.width);

    decoded = Timecode { t.hours < kMaxHour ? t.hours : kMaxHour, t.minutes < kMaxMinute ? t.minutes : kMaxMinute,
                         t.seconds < kMaxSecond ? t.seconds : kMaxSecond, t.frames < kMaxFrame ? t.frames : kMaxFrame,
                         t.dropFrame };
}

} // namespace Ltc
