/*
 * Converts between absolute frame counts and hour:minute:second:frame labels for six fixed frame
 * rates, including drop-frame counting, and snaps a measured rate to a table row. The table is
 * built once as a function-local static, and every other function reads its rows; drop-frame work
 * goes through dropCount and framesPerDay, so frame numbers wrap after one day of labels that
 * exist.
 */
#include "engine/Timecode.h"

#include <cmath>

namespace Ltc
{

const FrameRateTable& getFrameRateTable()
{
    // The fractional rates are the exact quotients 24000/1001 and 30000/1001.
    static const FrameRateTable table { {
        { "23.976", 24000.0 / 1001.0, 24, false },
        { "24", 24.0, 24, false },
        { "25", 25.0, 25, false },
        { "29.97 DF", 30000.0 / 1001.0, 30, true },
        { "29.97 NDF", 30000.0 / 1001.0, 30, false },
        { "30", 30.0, 30, false },
    } };
    return table;
}

juce::StringArray getFrameRateNames()
{
    juce::StringArray names;
    for (const auto& row : getFrameRateTable())
        names.add (row.name);
    return names;
}

int snapFpsToIndex (double fps, bool dropFrame)
{
    const auto& table = getFrameRateTable();
    // Row 2 stays the answer when no distance beats the 1e9 start, as for NaN.
    int best = 2;
    double bestDistance = 1.0e9;

    auto consider = [&] (int candidate, double rowFps)
    {
        const double distance = std::abs (fps - rowFps);
        if (distance < bestDistance) // NaN never wins
        {
            bestDistance = distance;
            best = candidate;
        }
    };

    consider (0, table[0].fps);
    consider (1, table[1].fps);
    consider (2, table[2].fps);
    // Rows 3 and 4 share one rate, so only the drop flag chooses between them.
    consider (dropFrame ? 3 : 4, table[3].fps);
    consider (5, table[5].fps);
    return best;
}

namespace
{
    int64_t dropCount (const FrameRateInfo& row) noexcept
    {
        // At the 30-frame count two labels are skipped per minute (30 / 15 = 2); non-drop rows
        // skip none.
        return row.dropFrame ? (int64_t) (row.nominalFps / 15) : 0;
    }
}

// For 29.97 DF: 30 * 86400 - 2 * 1296 = 2589408 frames.
int64_t framesPerDay (const FrameRateInfo& row) noexcept
{
    const int64_t n = row.nominalFps;
    // 1296 = the 24 x 54 minutes of a day that drop labels.
    return n * 86400 - dropCount (row) * 1296;
}

Timecode framesToTimecode (int64_t frame, const FrameRateInfo& row) noexcept
{
    const int64_t n = row.nominalFps;
    const int64_t day = framesPerDay (row);

    // The remainder of a negative frame is negative, so one day is added: -1 becomes the day's
    // last frame.
    int64_t f = frame % day;
    if (f < 0)
        f += day;

    if (row.dropFrame)
    {
        const int64_t d = dropCount (row);
        const int64_t tenMinutes = n * 600 - 9 * d;
        const int64_t minute = n * 60 - d;
        const int64_t q = f / tenMinutes;
        const int64_t r = f % tenMinutes;
        // Adds back the skipped labels. At 29.97 DF, frame 1800 gives q 0, r 1800 and 1798 / 1798
        // = 1, so f becomes 1802, the label 00:01:00;02.
        f += 9 * d * q + d * ((r - d) / minute); // truncates toward zero while r < d
    }

    return Timecode { (int) ((f / (n * 3600)) % 24), (int) ((f / (n * 60)) % 60),
                      (int) ((f / n) % 60), (int) (f % n), row.dropFrame };
}

int64_t timecodeToFrames (int hours, int minutes, int seconds, int frames, const FrameRateInfo& row) noexcept
{
    const int64_t n = row.nominalFps;
    const int64_t totalMinutes = (int64_t) hours * 60 + minutes;
    int64_t f = frames;

    if (row.dropFrame)
    {
        const int64_t d = dropCount (row);
        if (seconds == 0 && totalMinutes % 10 != 0 && f < d)
            f = d;
        // Example: 00:01:00;00 is raised to ;02, giving 60 * 30 + 2 - 2 * 1 = 1800, the inverse of
        // frame 1800 above.
        return (totalMinutes * 60 + seconds) * n + f - d * (totalMinutes - totalMinutes / 10);
    }

    return (totalMinutes * 60 + seconds) * n + f;
}

juce::String timecodeToString (const Timecode& tc)
{
    return juce::String::formatted ("%02d:%02d:%02d", tc.hours, tc.minutes, tc.seconds)
         + (tc.dropFrame ? ";" : ":")
         + juce::String::formatted ("%02d", tc.frames);
}

} // namespace Ltc
