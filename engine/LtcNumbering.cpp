#include "engine/LtcNumbering.h"

#include <cmath>

namespace Ltc
{

namespace
{
    // The frames between two labels are counted from the samples between
    // them when the count is this close to a whole number; otherwise (a gap
    // too long to count, a restarted sample count) the labels start afresh.
    constexpr double kWholeFrames = 0.25;

    // Fewer frames than a day holds at any row, so a step between labels is
    // the frames between them or that less one day.
    constexpr double kMaxFramesBetween = 1.0e6;

    // The rows a label allows on its own.
    uint32_t rowsAllowing (const Timecode& label) noexcept
    {
        uint32_t rows = 0;
        for (int r = 0; r < kNumFrameRates; ++r)
        {
            const auto& rate = frameRateRow (r);
            if (rate.dropFrame == label.dropFrame && label.frames < rate.nominalFps)
                rows |= 1u << r;
        }
        return rows;
    }
}

void LtcNumbering::observe (const Timecode& label, double endSample, double frameSamples) noexcept
{
    if (seen && endSample == lastEnd)
        return; // the same frame again

    const uint32_t allowed = rowsAllowing (label);
    uint32_t fitting = 0;

    if (seen && frameSamples > 0.0)
    {
        const double frames = (endSample - lastEnd) / frameSamples;
        const double whole = std::round (frames);
        if (whole >= 1.0 && whole < kMaxFramesBetween && std::abs (frames - whole) <= kWholeFrames)
        {
            // Neighbouring rows of one count (23.976 and 24, 29.97 NDF and
            // 30) number alike: each count is worked out once.
            const FrameRateInfo* counted = nullptr;
            bool fits = false;
            for (int r = 0; r < kNumFrameRates; ++r)
            {
                if (((rows & allowed) >> r & 1u) == 0)
                    continue;
                const auto& rate = frameRateRow (r);
                if (counted == nullptr || counted->nominalFps != rate.nominalFps || counted->dropFrame != rate.dropFrame)
                {
                    const int64_t before = timecodeToFrames (last.hours, last.minutes, last.seconds, last.frames, rate);
                    const int64_t now = timecodeToFrames (label.hours, label.minutes, label.seconds, label.frames, rate);
                    const int64_t step = now - before - (int64_t) whole; // or one day less, across midnight
                    fits = step == 0 || step == -framesPerDay (rate);
                    counted = &rate;
                }
                if (fits)
                    fitting |= 1u << r;
            }
        }
    }

    // No row explains the step: another source or an edit. Its own labels start afresh.
    rows = fitting != 0 ? fitting : allowed;
    seen = true;
    last = label;
    lastEnd = endSample;
}

int LtcNumbering::row (double fps, bool dropFrame) const noexcept
{
    if (rows == 0)
        return snapFpsToIndex (fps, dropFrame);

    int best = -1;
    double bestDistance = 0.0;
    for (int r = 0; r < kNumFrameRates; ++r)
    {
        if ((rows >> r & 1u) == 0)
            continue;
        const double distance = std::abs (fps - frameRateRow (r).fps);
        if (best < 0 || distance < bestDistance) // NaN never wins
        {
            best = r;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace Ltc
