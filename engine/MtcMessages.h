#pragma once

#include "engine/Timecode.h"

#include <array>
#include <cstdint>

// MIDI time code: the two-bit rate code, the full-frame message and the eight
// quarter-frame pieces.
namespace Ltc::Mtc
{

constexpr uint8_t kQuarterFrameStatus = 0xF1;
constexpr int kFullFrameSize = 10;

// Rate code sent for a frame-rate row: 24 fps (rows 0, 1), 25 fps (row 2),
// 30 fps drop-frame (row 3), 30 fps (rows 4, 5).
constexpr int codeForRow (int row) noexcept
{
    constexpr int codes[kNumFrameRates] = { 0, 0, 1, 2, 3, 3 };
    return codes[row < 0 ? 0 : (row >= kNumFrameRates ? kNumFrameRates - 1 : row)];
}

// Frame-rate row given to incoming MTC of a rate code.
constexpr int rowForCode (int code) noexcept
{
    constexpr int rows[4] = { 1, 2, 3, 5 };
    return rows[code < 0 ? 0 : (code > 3 ? 3 : code)];
}

// Full-frame message for a time at a rate code, to all devices (0x7F).
constexpr std::array<uint8_t, kFullFrameSize> fullFrame (const Timecode& t, int code) noexcept
{
    return { 0xF0, 0x7F, 0x7F, 0x01, 0x01,
             (uint8_t) (((code & 3) << 5) | (t.hours & 0x1F)),
             (uint8_t) (t.minutes & 0x7F), (uint8_t) (t.seconds & 0x7F), (uint8_t) (t.frames & 0x7F), 0xF7 };
}

// Value (low four bits) of quarter-frame piece 0..7 of a time at a rate code.
constexpr int pieceValue (const Timecode& t, int code, int piece) noexcept
{
    switch (piece)
    {
        case 0: return t.frames & 0x0F;
        case 1: return (t.frames >> 4) & 0x01;
        case 2: return t.seconds & 0x0F;
        case 3: return (t.seconds >> 4) & 0x03;
        case 4: return t.minutes & 0x0F;
        case 5: return (t.minutes >> 4) & 0x03;
        case 6: return t.hours & 0x0F;
        default: return ((code & 3) << 1) | ((t.hours >> 4) & 0x01);
    }
}

// Data byte of quarter-frame piece 0..7.
constexpr uint8_t quarterFrameData (const Timecode& t, int code, int piece) noexcept
{
    return (uint8_t) (((piece & 7) << 4) | pieceValue (t, code, piece));
}

} // namespace Ltc::Mtc
