// Reading MTC without a processor: quarter-frame pieces and full-frame
// messages written out byte by byte as the MIDI time code standard lays them
// out, not made by our own builders.
#include "engine/MtcMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mtc = Ltc::Mtc;
using Bytes = std::vector<uint8_t>;

namespace
{
    struct PiecesCase
    {
        Bytes dataBytes; // the eight quarter frames' data bytes, pieces 0..7
        Ltc::Timecode time;
        int code;
    };

    const PiecesCase kPiecesCases[] = {
        { { 0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x72 }, { 1, 2, 3, 4, false }, 1 },
        { { 0x09, 0x11, 0x2E, 0x31, 0x44, 0x51, 0x6A, 0x76 }, { 10, 20, 30, 25, false }, 3 },
        { { 0x0D, 0x11, 0x2B, 0x33, 0x4B, 0x53, 0x67, 0x75 }, { 23, 59, 59, 29, true }, 2 },
        // Every field at its widest (frames 31, seconds and minutes 63, hours 31)
        // is held to a label's last value.
        { { 0x0F, 0x11, 0x2F, 0x33, 0x4F, 0x53, 0x6F, 0x71 }, { 23, 59, 59, 29, false }, 0 },
    };
}

TEST (MtcMessages, QuarterFramePiecesReadIntoATime)
{
    for (const auto& c : kPiecesCases)
    {
        std::array<int, Mtc::kNumPieces> values {};
        int code = -1;
        for (size_t i = 0; i < c.dataBytes.size(); ++i)
        {
            const auto data = c.dataBytes[i];
            ASSERT_TRUE (Mtc::isPieceData (data));
            ASSERT_EQ (Mtc::pieceNumberOf (data), (int) i);
            values[i] = Mtc::pieceValueOf (data);
            if (i == 7)
                code = Mtc::rateCodeOfLastPiece (values[i]);
        }
        EXPECT_EQ (code, c.code);
        EXPECT_EQ (Mtc::timeFromPieces (values, code), c.time) << Ltc::timecodeToString (c.time);
    }
    EXPECT_FALSE (Mtc::isPieceData (0x84));
}

TEST (MtcMessages, FullFramesReadFromAnyDeviceAndOthersRefused)
{
    struct Case
    {
        Bytes bytes;
        bool isFullFrame;
        Ltc::Timecode time;
        int code;
    };
    const Case cases[] = {
        { { 0xF0, 0x7F, 0x00, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, true, { 1, 2, 3, 4, false }, 1 },
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x6A, 0x14, 0x1E, 0x19, 0xF7 }, true, { 10, 20, 30, 25, false }, 3 },
        { { 0xF0, 0x7F, 0x05, 0x01, 0x01, 0x57, 0x3B, 0x3B, 0x1D, 0xF7, 0x00 }, true, { 23, 59, 59, 29, true }, 2 },
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x1F, 0x7F, 0x7F, 0x7F, 0xF7 }, true, { 23, 59, 59, 29, false }, 0 },
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04 }, false, {}, 0 },       // nine bytes
        { { 0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x21, 0x02, 0x03, 0x04, 0xF7 }, false, {}, 0 }, // user bits
        { { 0xF0, 0x7E, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, false, {}, 0 }, // not real time
        { { 0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, false, {}, 0 }, // not time code
        { { 0xF1, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }, false, {}, 0 }, // not system exclusive
    };

    for (const auto& c : cases)
    {
        const auto full = Mtc::readFullFrame (c.bytes.data(), (int) c.bytes.size());
        ASSERT_EQ (full.has_value(), c.isFullFrame) << ::testing::PrintToString (c.bytes);
        if (full)
        {
            EXPECT_EQ (full->time, c.time) << Ltc::timecodeToString (c.time);
            EXPECT_EQ (full->code, c.code);
        }
    }
    EXPECT_FALSE (Mtc::readFullFrame (nullptr, 10).has_value());
}
