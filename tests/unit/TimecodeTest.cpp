/*
 * Checks the frame-rate table and the conversions between frame counts and timecode labels by
 * calling the free functions directly with rows from the table. Frame counts wrap into one day,
 * and drop-frame rows skip labels. The tests also cover raising skipped labels when turning a
 * label back into a frame count, formatting labels as text, snapping a measured rate to a row, and
 * packing a timecode into one integer.
 */
#include "engine/Timecode.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Ltc;

namespace
{
    // Rows follow the order checked below: 0 is 23.976, 1 is 24, 2 is 25, 3 is 29.97 DF, 4 is
    // 29.97 NDF and 5 is 30.
    const FrameRateInfo& row (int i) { return getFrameRateTable()[(size_t) i]; }

    void expectTc (const Timecode& tc, int h, int m, int s, int f, bool drop)
    {
        // Streams the formatted label on failure, so the message shows which timecode came out.
        EXPECT_EQ (tc, (Timecode { h, m, s, f, drop })) << timecodeToString (tc);
    }
}

TEST (FrameRateTable, RowsAndNames)
{
    const auto& t = getFrameRateTable();
    EXPECT_EQ (t[0].fps, 24000.0 / 1001.0);
    EXPECT_EQ (t[3].fps, 30000.0 / 1001.0);
    EXPECT_EQ (t[4].fps, t[3].fps);
    EXPECT_TRUE (t[3].dropFrame);
    EXPECT_FALSE (t[4].dropFrame);
    const int nominal[] = { 24, 24, 25, 30, 30, 30 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (t[(size_t) i].nominalFps, nominal[i]);

    EXPECT_EQ (getFrameRateNames(), juce::StringArray ({ "23.976", "24", "25", "29.97 DF", "29.97 NDF", "30" }));
}

TEST (FramesToTimecode, WrapsAndDropsLabels)
{
    // Frame -1 at 25 fps wraps to the last frame of the day, 25 * 86400 - 1.
    expectTc (framesToTimecode (-1, row (2)), 23, 59, 59, 24, false);
    expectTc (framesToTimecode (2589407, row (3)), 23, 59, 59, 29, true);
    expectTc (framesToTimecode (2589408, row (3)), 0, 0, 0, 0, true);
    expectTc (framesToTimecode (1799, row (3)), 0, 0, 59, 29, true);
    // At 29.97 DF the labels 00 and 01 of minute 1 are skipped, so frame 1800 reads 00:01:00;02.
    expectTc (framesToTimecode (1800, row (3)), 0, 1, 0, 2, true);
    expectTc (framesToTimecode (17982, row (3)), 0, 10, 0, 0, true);
    // A ten-minute block holds 17982 frames (18000 less nine minutes times two skipped labels),
    // and 144 blocks give 2589408.
    EXPECT_EQ (framesPerDay (row (3)), 2589408);

    // Any 64-bit frame number lands inside one day.
    for (int r = 0; r < 6; ++r)
        for (auto f : { std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() })
        {
            const auto tc = framesToTimecode (f, row (r));
            // The expected value is the non-negative remainder: adding a day before the second
            // modulo lifts the negative remainder of the int64 minimum into the range 0 to day -
            // 1.
            EXPECT_EQ (timecodeToFrames (tc.hours, tc.minutes, tc.seconds, tc.frames, row (r)),
                       ((f % framesPerDay (row (r))) + framesPerDay (row (r))) % framesPerDay (row (r)));
        }
}

TEST (TimecodeToFrames, RaisesMissingDropLabels)
{
    EXPECT_EQ (timecodeToFrames (0, 1, 0, 0, row (3)), 1800);
    // Labels 00 and 01 do not exist at minute 1; both are raised to 02, so all three calls give
    // 1800.
    EXPECT_EQ (timecodeToFrames (0, 1, 0, 1, row (3)), 1800);
    EXPECT_EQ (timecodeToFrames (0, 1, 0, 2, row (3)), 1800);
    EXPECT_EQ (timecodeToFrames (0, 10, 0, 0, row (3)), 17982);
    // At 25 fps the last label of the day is 25 * 86400 - 1 = 2159999.
    EXPECT_EQ (timecodeToFrames (23, 59, 59, 24, row (2)), 2159999);
    EXPECT_EQ (timecodeToFrames (23, 59, 59, 29, row (3)), 2589407);
    // Not a drop row: nothing is raised.
    EXPECT_EQ (timecodeToFrames (0, 1, 0, 0, row (4)), 1800);
}

TEST (TimecodeConversions, EveryFrameOfADayRoundTripsAtEveryRow)
{
    for (int r = 0; r < 6; ++r)
    {
        const auto& info = row (r);
        const int64_t day = framesPerDay (info);
        int64_t failures = 0;
        // Hour -1 is never produced, so the first frame cannot match; after that, an equal pair
        // would mean two frames share one label.
        Timecode previous { -1, 0, 0, 0, false };
        for (int64_t n = 0; n < day; ++n)
        {
            const auto tc = framesToTimecode (n, info);
            if (timecodeToFrames (tc.hours, tc.minutes, tc.seconds, tc.frames, info) != n
                || tc.frames < 0 || tc.frames >= info.nominalFps || tc == previous)
                ++failures;
            previous = tc;
        }
        EXPECT_EQ (failures, 0) << "row " << r;
        expectTc (framesToTimecode (day - 1, info), 23, 59, 59, info.nominalFps - 1, info.dropFrame);
    }
}

TEST (SnapFpsToIndex, NearestRowTiesToEarlier)
{
    struct Case { double fps; bool drop; int expected; };
    const Case cases[] = {
        { 29.97, true, 3 }, { 29.97, false, 4 }, { 24.5, false, 1 }, { std::numeric_limits<double>::quiet_NaN(), false, 2 },
        { 23.988, false, 0 }, { 23.976, true, 0 }, { 25.0, false, 2 }, { 30.0, true, 5 }, { 1.0e12, false, 2 },
        { -1.0e12, false, 2 }, { std::numeric_limits<double>::infinity(), false, 2 }, { 0.0, false, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapFpsToIndex (c.fps, c.drop), c.expected) << c.fps << " drop " << c.drop;
}

TEST (TimecodeText, FormatsFieldsUnclamped)
{
    EXPECT_EQ (timecodeToString ({ 1, 2, 3, 4, false }), "01:02:03:04");
    EXPECT_EQ (timecodeToString ({ 1, 2, 3, 4, true }), "01:02:03;04");
    // Fields print without clamping: an hour above 99 widens its field, and a negative value keeps
    // its sign.
    EXPECT_EQ (timecodeToString ({ 100, 0, -1, 5, false }), "100:00:-1:05");
}

TEST (PackedTimecode, LayoutAndTruncation)
{
    EXPECT_EQ (packTimecode (23, 59, 59, 29, true), 6274811u);
    EXPECT_EQ (packTimecode (1, 2, 3, 4, false), 270536u);
    // Frame 33 packs as frame 1, so the frame field keeps only the low bits of its value (33 = 32
    // + 1).
    EXPECT_EQ (packTimecode (0, 0, 0, 33, false), packTimecode (0, 0, 0, 1, false));
    EXPECT_EQ (packTimecode (0, 0, 0, 0, false), 0u);
    EXPECT_EQ (unpackTimecode (6274811u), (Timecode { 23, 59, 59, 29, true }));
    EXPECT_EQ (unpackTimecode (packTimecode ({ 12, 34, 56, 31, false })), (Timecode { 12, 34, 56, 31, false }));
    // Even with every field negative, no bit from 23 upward is set.
    EXPECT_EQ (packTimecode (-1, -1, -1, -1, true) >> 23, 0u);
}
