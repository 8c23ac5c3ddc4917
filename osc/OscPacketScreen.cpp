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

        // A string of at least one byte ends in a NUL, zero-padded to four
        // bytes. Its text (without the NUL) must pass isAcceptableText.
        template <typename TextCheck>
        bool skipString (TextCheck isAcceptableText) noexcept
        {
            size_t nul = pos;
            while (nul < end && data[nul] != 0)
                ++nul;
            if (nul == end || ! isAcceptableText (data + pos, nul - pos))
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

    // The framework's address parser accepts nothing else, but it reads the
    // text as UTF-8 first: other bytes made it copy a negative size, or read
    // an overlong "/" as a separator.
    bool isPrintableAscii (const unsigned char* text, size_t length) noexcept
    {
        for (size_t n = 0; n < length; ++n)
            if (text[n] < 0x21 || text[n] > 0x7E)
                return false;
        return true;
    }

    // The framework's string class walks invalid UTF-8 past its terminator.
    bool isUtf8Text (const unsigned char* text, size_t length) noexcept
    {
        return isValidUtf8 (reinterpret_cast<const char*> (text), length);
    }

    // The type tags are checked one by one below.
    bool anyText (const unsigned char*, size_t) noexcept { return true; }

    bool isWellFormedMessage (Span span) noexcept
    {
        if (! span.skipString (isPrintableAscii))
            return false;

        const size_t tagsStart = span.pos;
        if (span.remaining() == 0 || span.data[tagsStart] != ',' || ! span.skipString (anyText))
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
                    if (! span.skipString (isUtf8Text))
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

bool isValidUtf8 (const char* text, size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t n = 0;

    while (n < length)
    {
        const unsigned char lead = bytes[n];

        if (lead < 0x80)
        {
            ++n;
            continue;
        }

        // The sequence length, and the range its second byte must lie in:
        // narrower than 80..BF where that rules out overlong forms,
        // surrogate halves (ED A0..BF) and code points beyond U+10FFFF.
        size_t count = 0;
        unsigned char low = 0x80, high = 0xBF;

        if (lead >= 0xC2 && lead <= 0xDF)      count = 2;
        else if (lead == 0xE0)                 { count = 3; low = 0xA0; }
        else if (lead == 0xED)                 { count = 3; high = 0x9F; }
        else if (lead >= 0xE1 && lead <= 0xEF) count = 3;
        else if (lead == 0xF0)                 { count = 4; low = 0x90; }
        else if (lead == 0xF4)                 { count = 4; high = 0x8F; }
        else if (lead >= 0xF1 && lead <= 0xF3) count = 4;
        else                                   return false;

        if (count > length - n || bytes[n + 1] < low || bytes[n + 1] > high)
            return false;

        for (size_t k = 2; k < count; ++k)
            if ((bytes[n + k] & 0xC0) != 0x80)
                return false;

        n += count;
    }

    return true;
}

bool isWellFormedOscPacket (const void* data, size_t size) noexcept
{
    return data != nullptr && isWellFormedElement ({ static_cast<const unsigned char*> (data), 0, size }, 1);
}

} // namespace Ltc
