#pragma once

// A MIDI time code peer written from the MIDI standard alone and sharing
// nothing with the plug-in, so that an error in the plug-in's own MTC
// messages cannot hide in a test that both sends and reads them:
// - a receiver of the strict kind found in hardware: it reads a time only
//   from quarter frames 0..7 received one after the other, in order, with
//   nothing missing or repeated; a full-frame message or a broken sequence
//   drops the time being assembled;
// - a sender of the quarter frames and the full-frame message of a time, for
//   the tests of the plug-in's MTC input.
#include <array>
#include <cstdio>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace MtcPeer
{

// SMPTE type of the hours byte: 0 = 24 fps, 1 = 25, 2 = 30 drop-frame, 3 = 30.
struct Time
{
    int hours = 0, minutes = 0, seconds = 0, frames = 0, type = 0;

    bool operator== (const Time& o) const
    {
        return hours == o.hours && minutes == o.minutes && seconds == o.seconds && frames == o.frames && type == o.type;
    }
    bool operator!= (const Time& o) const { return ! (*this == o); }

    std::string toString() const
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%02d:%02d:%02d%c%02d @%d", hours, minutes, seconds, type == 2 ? ';' : ':',
                       frames, type);
        return text;
    }
};

inline std::ostream& operator<< (std::ostream& out, const Time& t) { return out << t.toString(); }

inline int framesPerSecond (int type) { return type == 0 ? 24 : (type == 1 ? 25 : 30); }

// The label after t: drop-frame (type 2) leaves out frames 0 and 1 at the
// start of every minute except minutes 0, 10, 20, 30, 40 and 50.
inline Time nextLabel (Time t)
{
    if (++t.frames < framesPerSecond (t.type))
        return t;
    t.frames = 0;
    if (++t.seconds == 60)
    {
        t.seconds = 0;
        if (++t.minutes == 60)
        {
            t.minutes = 0;
            t.hours = (t.hours + 1) % 24;
        }
        if (t.type == 2 && t.minutes % 10 != 0)
            t.frames = 2;
    }
    return t;
}

class Receiver
{
public:
    std::vector<Time> times;      // complete times, in the order received
    std::vector<Time> fullFrames; // times of full-frame messages
    int quarterFrames = 0;
    int brokenSequences = 0;      // times dropped because a piece was missing or out of place

    void receive (const std::vector<uint8_t>& m)
    {
        if (m.size() == 2 && m[0] == 0xF1 && (m[1] & 0x80) == 0)
            quarterFrame (m[1] >> 4, m[1] & 0x0F);
        else if (m.size() == 10 && m[0] == 0xF0 && m[1] == 0x7F && m[3] == 0x01 && m[4] == 0x01 && m[9] == 0xF7)
        {
            fullFrames.push_back ({ m[5] & 0x1F, m[6], m[7], m[8], (m[5] >> 5) & 3 });
            next = -1;
        }
    }

    // Pieces of the time being assembled, 0 when none is.
    int piecesPending() const { return next < 0 ? 0 : next; }

private:
    std::array<int, 8> nibbles {};
    int next = -1; // the piece expected next; -1 = waiting for piece 0

    void quarterFrame (int piece, int value)
    {
        ++quarterFrames;
        if (piece == 0)
        {
            if (next > 0)
                ++brokenSequences;
            next = 0;
        }
        else if (piece != next)
        {
            if (next >= 0)
                ++brokenSequences;
            next = -1;
            return;
        }

        nibbles[(size_t) piece] = value;
        if (piece < 7)
        {
            next = piece + 1;
            return;
        }

        next = -1;
        times.push_back ({ ((nibbles[7] & 1) << 4) | nibbles[6], (nibbles[5] << 4) | nibbles[4],
                           (nibbles[3] << 4) | nibbles[2], (nibbles[1] << 4) | nibbles[0], (nibbles[7] >> 1) & 3 });
    }
};

//==============================================================================
// Sending.

// Data byte of quarter frame `piece` (0..7) of a time: 0nnndddd, piece n
// carrying the nibble d. Pieces 0/1 carry the frames, 2/3 the seconds, 4/5 the
// minutes, 6/7 the hours, low nibble first; of a high nibble only the bits the
// field can use are sent (frames 1, seconds and minutes 2, hours 1), and
// piece 7 carries the SMPTE type in its bits 1 and 2.
inline uint8_t quarterFrameData (const Time& t, int piece)
{
    const int fields[4] = { t.frames, t.seconds, t.minutes, t.hours };
    const int highBits[4] = { 0x1, 0x3, 0x3, 0x1 };
    const int field = fields[piece / 2];
    int nibble = piece % 2 == 0 ? field & 0x0F : (field >> 4) & highBits[piece / 2];
    if (piece == 7)
        nibble |= (t.type & 3) << 1;
    return (uint8_t) ((piece << 4) | nibble);
}

// The eight quarter-frame messages (status 0xF1) of a time, piece 0 first.
inline std::vector<std::vector<uint8_t>> quarterFrames (const Time& t)
{
    std::vector<std::vector<uint8_t>> messages;
    for (int piece = 0; piece < 8; ++piece)
        messages.push_back ({ 0xF1, quarterFrameData (t, piece) });
    return messages;
}

// The full-frame message of a time, a universal real-time SysEx to every
// device (7F): F0 7F 7F 01 01 hh mm ss ff F7, the SMPTE type in bits 5 and 6
// of hh.
inline std::vector<uint8_t> fullFrame (const Time& t)
{
    return { 0xF0, 0x7F, 0x7F, 0x01, 0x01, (uint8_t) (((t.type & 3) << 5) | (t.hours & 0x1F)),
             (uint8_t) t.minutes, (uint8_t) t.seconds, (uint8_t) t.frames, 0xF7 };
}

} // namespace MtcPeer
