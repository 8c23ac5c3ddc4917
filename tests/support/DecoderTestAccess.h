#pragma once

// Reaches the LTC decoder's private state and walks from a test (the decoder
// names this struct its friend). One definition for every test file: keep
// additions here.

#include "engine/LtcDecoder.h"

#include <cstring>
#include <sstream>
#include <string>

struct DecoderTestAccess
{
    using Decoder = Ltc::Decoder;
    using Scan = Decoder::Scan;

    // One block, walked the given way (the product always walks in bulk).
    static void processSamples (Decoder& d, const float* samples, int numSamples, double sampleRate,
                                bool autoDetect, int rateRow, Scan scan)
    {
        d.decodeBlock (samples, numSamples, sampleRate, autoDetect, rateRow, scan);
    }

    // Puts 80 frame bits into the ring from entry ringPos on, as if received
    // (ringPos the oldest entry), and decodes them.
    static void decodeFromRing (Decoder& d, const Ltc::LtcBits& bits, int ringPos)
    {
        d.ringPos = ringPos;
        for (int k = 0; k < Ltc::kLtcFrameBits; ++k)
            d.bitRing[(size_t) ((ringPos + k) % Ltc::kLtcFrameBits)] = bits[(size_t) k];
        d.decodeFrame();
    }

    static double halfBitSamples (const Decoder& d) { return d.halfBitSamples; }
    static double minHalfBitSamples (const Decoder& d) { return d.minHalfBitSamples(); }
    static double maxHalfBitSamples (const Decoder& d) { return d.maxHalfBitSamples(); }
    static double lastSyncSample (const Decoder& d) { return d.lastSyncSample; }
    static double blockStartSample (const Decoder& d) { return d.blockStartSample; }
    static int configuredRateIndex (const Decoder& d) { return d.configuredRateIndex; }

    // Every field that differs between two decoders, named; empty when none does.
    static std::string difference (const Decoder& a, const Decoder& b)
    {
        std::string out;
        auto check = [&] (const char* name, auto x, auto y)
        {
            if (! (x == y))
            {
                std::ostringstream text;
                text << name << ": " << x << " != " << y << "; ";
                out += text.str();
            }
        };
#define TCT_CHECK(field) check (#field, a.field, b.field)
        TCT_CHECK (sampleRate); TCT_CHECK (halfBitSamples); TCT_CHECK (ringPos); TCT_CHECK (bitCount);
        TCT_CHECK (lastLevel); TCT_CHECK (lastEdgeSample); TCT_CHECK (sampleCounter); TCT_CHECK (atBitBoundary);
        TCT_CHECK (locked); TCT_CHECK (spacingMeasured); TCT_CHECK (speedStable); TCT_CHECK (stableSamples);
        TCT_CHECK (autoDetect); TCT_CHECK (lastSyncSample); TCT_CHECK (samplesSinceSync);
        check ("decoded", Ltc::packTimecode (a.decoded), Ltc::packTimecode (b.decoded)); TCT_CHECK (configuredSampleRate); TCT_CHECK (configuredRateIndex);
        TCT_CHECK (configuredAutoDetect); TCT_CHECK (blockStartSample); TCT_CHECK (lastFrameEndSample);
        TCT_CHECK (lastFrameEndOffset); TCT_CHECK (fixedRateMeasuredHalfBit); TCT_CHECK (shortIntervalBelow); TCT_CHECK (ltcIntervalFrom); TCT_CHECK (ltcIntervalTo); TCT_CHECK (lockTimeoutSamples); TCT_CHECK (lastSyncBitCount); TCT_CHECK (recentBits); TCT_CHECK (lastViolationBit);
        if (std::memcmp (a.history.data(), b.history.data(), sizeof (a.history)) != 0) // NaN included
            out += "history; ";
        if (a.bitSamples != b.bitSamples)
            out += "bitSamples; ";
        TCT_CHECK (envelopeHigh); TCT_CHECK (envelopeLow); TCT_CHECK (windowHigh); TCT_CHECK (windowLow);
        TCT_CHECK (windowFill); TCT_CHECK (risingThreshold); TCT_CHECK (fallingThreshold); TCT_CHECK (envelopeFollow);
        TCT_CHECK (historyEnd); TCT_CHECK (historyCount); TCT_CHECK (replaySpan); TCT_CHECK (walkStartCounter);
#undef TCT_CHECK
        if (a.bitRing != b.bitRing)
            out += "bitRing; ";
        return out;
    }
};
