#include "osc/OscPacketScreen.h"

#include <cstdint>

namespace Ltc
{

namespace
{
    // A forward-only view of part of a datagram.
    struct Span
    {
        const unsigned char* data;
        size_t pos;
        size_t end;

        size_t remaining() const noexcept { return end - pos; }

        bool readInt32 (int32_t& value) noexcept
        {
            if (remaining() < 4)
                return false;
            value = (int32_t) (((uint32_t) data[pos] << 24) | ((uint32_t) data[pos + 1] << 16)
                               | ((uint32_t) data[pos + 2] << 8) | (uint32_t) data[pos + 3]);
            pos += 4;
            return true;
        }

        // A string of at least one byte ends in a NUL, zero-padded to four bytes.
        bool skipString() noexcept
        {
            size_t nul = pos;
            while (nul < end && data[nul] != 0)
                ++nul;
            if (nul == end)
                return false;
            return skipPadded (nul + 1 - pos);
        }

        bool skipPadded (size_t length) noexcept
        {
            const size_t padded = (length + 3) & ~(size_t) 3;
            if (padded > remaining())
                return false;
            for (size_t i = pos + length; i < pos + padded; ++i)
                if (data[i] != 0)
                    return false;
            pos += padded;
            return true;
        }
    };

    bool isWellFormedMessage (Span span) noexcept
    {
        if (! span.skipString())
            return false;

        const size_t tagsStart = span.pos;
        if (span.remaining() == 0 || span.data[tagsStart] != ',' || ! span.skipString())
            return false;

        for (size_t t = tagsStart + 1; span.data[t] != 0; ++t)
        {
            int32_t word = 0;
            switch (span.data[t])
            {
                case 'i': case 'f': case 'r':
                    if (! span.readInt32 (word))
                        return false;
                    break;
                case 's':
                    if (! span.skipString())
                        return false;
                    break;
                case 'b':
                    if (! span.readInt32 (word) || word < 0 || ! span.skipPadded ((size_t) word))
                        return false;
                    break;
                default:
                    return false;
            }
        }

        return span.remaining() == 0;
    }

    bool isWellFormedElement (Span span, int nesting) noexcept;

    bool isWellFormedBundle (Span span, int nesting) noexcept
    {
        static const char head[8] = { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0 };

        if (nesting > kMaxOscBundleNesting || span.remaining() < 16)
            return false;
        for (size_t i = 0; i < 8; ++i)
            if (span.data[span.pos + i] != (unsigned char) head[i])
                return false;
        span.pos += 16; // head and time tag

        while (span.remaining() > 0)
        {
            int32_t size = 0;
            if (! span.readInt32 (size) || size < 4 || (size_t) size > span.remaining())
                return false;
            if (! isWellFormedElement ({ span.data, span.pos, span.pos + (size_t) size }, nesting + 1))
                return false;
            span.pos += (size_t) size;
        }
        return true;
    }

    bool isWellFormedElement (Span span, int nesting) noexcept
    {
        if (span.remaining() == 0)
            return false;
        if (span.data[span.pos] == '/')
            return isWellFormedMessage (span);
        if (span.data[span.pos] == '#')
            return isWellFormedBundle (span, nesting);
        return false;
    }
}

bool isWellFormedOscPacket (const void* data, size_t size) noexcept
{
    return data != nullptr && isWellFormedElement ({ static_cast<const unsigned char*> (data), 0, size }, 1);
}

} // namespace Ltc
