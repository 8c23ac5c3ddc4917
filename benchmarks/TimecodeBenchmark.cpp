/*
 * Times the frame-number and timecode conversions on frame-rate row 3, the row rowForHostFrameRate
 * gives for 29.97 drop.
 */
#include "engine/Timecode.h"

#include <benchmark/benchmark.h>

// The conversions run on the audio thread once per generated frame.
static void BM_FramesToTimecodeDropFrame (benchmark::State& state)
{
    const auto& row = Ltc::getFrameRateTable()[3];
    int64_t frame = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (Ltc::framesToTimecode (frame, row));
        // A 7919-frame step moves each call to a different point of the numbering instead of
        // neighbouring frames.
        frame += 7919;
    }
}
BENCHMARK (BM_FramesToTimecodeDropFrame);

static void BM_TimecodeToFramesDropFrame (benchmark::State& state)
{
    const auto& row = Ltc::getFrameRateTable()[3];
    int minute = 0;
    for (auto _ : state)
    {
        // Minute m becomes hour m/60 mod 24 and minute m mod 60, so m = 61 gives 01:01:00 frame 1.
        benchmark::DoNotOptimize (Ltc::timecodeToFrames (minute / 60 % 24, minute % 60, 0, 1, row));
        ++minute;
    }
}
BENCHMARK (BM_TimecodeToFramesDropFrame);

