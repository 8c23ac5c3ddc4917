#pragma once

#include "engine/Timecode.h"

#include <cstdint>

namespace Ltc
{

// What the read-outs show, copied out of the processor in one go: each field
// is one atomic load, so a field is always one value as its writer stored it,
// while two fields may come from neighbouring updates.
struct Readouts
{
    bool generating = false;          // LTC went out in the last block
    int64_t generatedFrame = 0;       // absolute frame number of the generated time
    int generatedRateIndex = kDefaultRateIndex; // the frame-rate row the generator uses
    bool jamSourceValid = false;      // jam sync on, with a valid source, in the last block

    PackedTimecode ltcPacked = 0;     // last decoded LTC time
    bool ltcLocked = false;
    bool ltcSpeedStable = false;
    bool ltcEverLocked = false;       // set once LTC has locked, never cleared
    int ltcDetectedRateIndex = kDefaultRateIndex;

    PackedTimecode mtcPacked = 0;     // last complete MTC time
    bool mtcValid = false;
    bool mtcRateStable = false;
    int mtcRateIndex = 5;
};

} // namespace Ltc
