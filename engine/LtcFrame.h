#pragma once

#include "engine/Timecode.h"

#include <array>

namespace Ltc
{

constexpr int kLtcFrameBits = 80;

// One 80-bit LTC frame in sending order: element k is frame bit k (0 or 1).
using LtcBits = std::array<int, kLtcFrameBits>;

// The frame's layout (24-, 25- and 30-frame counts), bit 0 sent first; a
// number is in BCD, each digit least significant bit first:
//
//   bits  0-3   frame units
//         4-7   user bits 1
//         8-9   frame tens
//        10     drop-frame flag
//        11     colour-frame flag
//        12-15  user bits 2
//        16-19  second units
//        20-23  user bits 3
//        24-26  second tens
//        27     polarity at 24 and 30 fps, else a binary group flag
//        28-31  user bits 4
//        32-35  minute units
//        36-39  user bits 5
//        40-42  minute tens
//        43     binary group flag
//        44-47  user bits 6
//        48-51  hour units
//        52-55  user bits 7
//        56-57  hour tens
//        58     binary group flag
//        59     polarity at 25 fps, else a binary group flag
//        60-63  user bits 8
//        64-79  sync word
//
// User bits, the colour-frame and the binary group flags are sent as 0 and
// not read.

// One BCD digit of the label: the field it belongs to, units or tens, and
// its place. The frame builder and the decoder both walk kLtcDigits.
struct LtcDigit
{
    int Timecode::* field;
    bool tens;
    int firstBit;
    int width;
};

constexpr std::array<LtcDigit, 8> kLtcDigits { {
    { &Timecode::frames, false, 0, 4 },
    { &Timecode::frames, true, 8, 2 },
    { &Timecode::seconds, false, 16, 4 },
    { &Timecode::seconds, true, 24, 3 },
    { &Timecode::minutes, false, 32, 4 },
    { &Timecode::minutes, true, 40, 3 },
    { &Timecode::hours, false, 48, 4 },
    { &Timecode::hours, true, 56, 2 },
} };

constexpr int kLtcDropFrameBit = 10;

// The bit that keeps the count of ones even, so every frame ends at the level it began.
constexpr int ltcPolarityBit (int nominalFps) noexcept { return nominalFps == 25 ? 59 : 27; }

// The sync word that closes every frame, bits 64..79 in sending order.
constexpr std::array<int, 16> kLtcSyncWord { 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1 };
constexpr int kLtcSyncWordFirstBit = kLtcFrameBits - (int) kLtcSyncWord.size();

// Fills all 80 bits for a timecode: BCD digits least significant bit first,
// drop flag from the timecode, user bits and flags 0, the sync word, and the
// polarity bit (59 at 25 fps, 27 otherwise) that makes the count of ones even
// so every frame ends at the level it began. No range check: callers pass
// labels made by framesToTimecode.
void buildLtcFrame (const Timecode& timecode, const FrameRateInfo& rate, LtcBits& bits) noexcept;

} // namespace Ltc
