#pragma once

#include "engine/Timecode.h"

#include <array>
#include <cstdint>
#include <optional>

// MIDI time code: the two-bit rate code, the full-frame message and the eight
// quarter-frame pieces, written and read.
namespace Ltc::Mtc
{

constexpr uint8_t kQuarterFrameStatus = 0xF1;
constexpr int kFullFrameSize = 10;
constexpr int kNumPieces = 8;
constexpr int kDropFrameCode = 2; // 30 fps drop-frame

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

//==============================================================================
// Reading. Whatever the rate code, fields beyond a label's are held to its
// last value (hours 23, minutes and seconds 59, frames 29).

// A quarter frame's data byte with bit 7 set carries no piece.
constexpr bool isPieceData (uint8_t data) noexcept { return (data & 0x80) == 0; }
constexpr int pieceNumberOf (uint8_t data) noexcept { return (data >> 4) & 7; }
constexpr int pieceValueOf (uint8_t data) noexcept { return data & 0x0F; }

// Piece 7's value holds the rate code above the hours' high bit.
constexpr int rateCodeOfLastPiece (int value) noexcept { return (value >> 1) & 3; }
constexpr int hoursBitOfLastPiece (int value) noexcept { return value & 1; }

// The time that the values of pieces 0..7 carry at a rate code; of piece 7
// only the hours' high bit is read.
constexpr Timecode timeFromPieces (const std::array<int, kNumPieces>& values, int code) noexcept
{
    auto field = [&values] (int low, int high, int limit)
    {
        const int value = 16 * high + values[(size_t) low];
        return value < limit ? value : limit;
    };
    return { field (6, hoursBitOfLastPiece (values[7]), kMaxHour), field (4, values[5], kMaxMinute),
             field (2, values[3], kMaxSecond), field (0, values[1], kMaxFrame), code == kDropFrameCode };
}

struct FullFrameTime
{
    Timecode time;
    int code;
};

// A full-frame message, F0 7F <any device> 01 01 hr mn sc fr F7 (the bytes
// from the tenth on are not looked at); none for any other message.
constexpr std::optional<FullFrameTime> readFullFrame (const uint8_t* bytes, int size) noexcept
{
    if (bytes == nullptr || size < kFullFrameSize || bytes[0] != 0xF0 || bytes[1] != 0x7F
        || bytes[3] != 0x01 || bytes[4] != 0x01)
        return std::nullopt;

    auto limited = [] (int value, int limit) { return value < limit ? value : limit; };
    const int code = (bytes[5] >> 5) & 3;
    return FullFrameTime { { limited (bytes[5] & 0x1F, kMaxHour), limited (bytes[6], kMaxMinute),
                             limited (bytes[7], kMaxSecond), limited (bytes[8], kMaxFrame), code == kDropFrameCode },
                           code };
}

} // namespace Ltc::Mtc
