#pragma once

#include "engine/Timecode.h"

#include <cstdint>

namespace Ltc
{

// How decoded LTC numbers its frames, as its own labels show it: the drop
// flag of each frame, and its frame count (a frame number at or above a row's
// count rules that row out; a step from one label to the next that only one
// count explains, such as a wrap from the last frame to 0, shows it). What
// the labels leave open, the measured speed decides: a source off speed is
// still numbered as it counts. Audio thread only.
class LtcNumbering
{
public:
    // A frame read whole: its label, the sample count on which it ended and
    // the measured length of a frame in samples. The same frame given again
    // (the same end) is ignored.
    void observe (const Timecode& label, double endSample, double frameSamples) noexcept;

    // The row to number in: of the rows the labels leave, the one whose rate
    // is nearest to fps (ties keep the earlier row). Before any frame, the
    // row nearest to fps with the given drop flag.
    int row (double fps, bool dropFrame) const noexcept;

private:
    uint32_t rows = 0;  // bit r: row r still fits every label seen
    bool seen = false;
    Timecode last { 0, 0, 0, 0, false };
    double lastEnd = 0.0;
};

} // namespace Ltc
