#pragma once

#include "engine/Timecode.h"

#include <array>

namespace Ltc
{

constexpr int kLtcFrameBits = 80;

// One 80-bit LTC frame in sending order: element k is frame bit k (0 or 1).
using LtcBits = std::array<int, kLtcFrameBits>;

// The sync word that closes every frame, bits 64..79 in sending order.
constexpr std::array<int, 16> kLtcSyncWord { 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1 };

// Fills all 80 bits for a timecode: BCD digits least significant bit first,
// drop flag from the timecode, user bits and flags 0, the sync word, and the
// polarity bit (59 at 25 fps, 27 otherwise) that makes the count of ones even
// so every frame ends at the level it began. No range check: callers pass
// labels made by framesToTimecode.
void buildLtcFrame (const Timecode& timecode, const FrameRateInfo& rate, LtcBits& bits) noexcept;

} // namespace Ltc
