#pragma once

// A MIDI time code receiver of the strict kind found in hardware, written
// from the MIDI standard alone and sharing nothing with the plug-in: it reads
// a time only from quarter frames 0..7 received one after the other, in
// order, with nothing missing or repeated. A full-frame message or a broken
// sequence drops the time being assembled.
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

} // namespace MtcPeer
