#include "engine/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstring>

namespace Ltc
{
namespace
{
    constexpr juce::uint32 kXmlBlockMagic = 0x21324356;

    // The framework decodes UTF-8 leniently: an overlong sequence ("\xC0\xBC"),
    // a cut one ("\xE0\xBC") or a lone continuation byte ("\xBC") reads as
    // '<', '"' or any other ASCII character, and "\xC0\x80" as the end of the
    // text. Such bytes would let the markup the reader sees differ from the
    // bytes checked below, so a text holding them is refused. Decoded values
    // from 1 to 31 that are not blanks stay ordinary characters for both.
    bool hasDisguisedAsciiCharacters (const char* text, size_t length) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);
        for (size_t i = 0; i < length;)
        {
            const uint32_t lead = bytes[i++];
            if (lead < 0x80)
                continue;

            // The same decoding as the framework's UTF-8 reader.
            uint32_t value = lead, mask = 0x7f, bit = 0x40;
            int extra = 0;
            while ((value & bit) != 0 && bit > 0x8)
            {
                mask >>= 1;
                ++extra;
                bit >>= 1;
            }
            value &= mask;

            for (; extra > 0 && i < length && (bytes[i] & 0xc0) == 0x80; --extra)
                value = (value << 6) | (bytes[i++] & 0x3f);

            if (value == 0 || (value >= 9 && value <= 13) || (value >= 0x20 && value < 0x80))
                return true;
        }
        return false;
    }

    // Walks the markup with the same rules as the framework's reader, without
    // recursion, refusing every construct whose reading it does not mirror.
    class MarkupScanner
    {
    public:
        MarkupScanner (const char* text, size_t length) : p (text), end (text + length) {}

        bool scanDocument (int maxDepth)
        {
            skipBlanks();
            if (startsWith ("<?") && ! skipPast (2, "?>"))
                return false;

            if (! skipSpace() || peek (0) != '<' || startsWith ("<!"))
                return false; // no DOCTYPE: its entities expand recursively

            bool selfClosed = false;
            if (! scanOpeningTag (selfClosed))
                return false;

            for (int depth = selfClosed ? 0 : 1; depth > 0;)
            {
                if (! skipSpace() || atEnd())
                    return false;

                if (*p != '<')
                {
                    if (! scanText())
                        return false;
                    continue;
                }

                if (peek (1) == '/')
                {
                    // The framework closes the open element at any "</...>".
                    if (! skipPast (2, ">"))
                        return false;
                    --depth;
                    continue;
                }

                if (startsWith ("<![CDATA["))
                {
                    if (! skipPast (9, "]]>"))
                        return false;
                    continue;
                }

                // An empty element is a level of the reader's recursion too.
                if (! scanOpeningTag (selfClosed) || depth + 1 > maxDepth)
                    return false;

                if (! selfClosed)
                    ++depth;
            }

            return true;
        }

    private:
        const char* p;
        const char* end;

        bool atEnd() const noexcept { return p >= end; }
        char peek (size_t offset) const noexcept { return p + offset < end ? p[offset] : 0; }

        bool startsWith (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            return p <= end && (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
        }

        static bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        static bool isNameChar (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static bool isHexDigit (char c) noexcept
        {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }

        static bool equalsIgnoringCase (const char* text, const char* lowerCase, size_t n) noexcept
        {
            for (size_t i = 0; i < n; ++i)
            {
                const char c = text[i];
                if ((c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c) != lowerCase[i])
                    return false;
            }
            return true;
        }

        void skipBlanks() noexcept
        {
            while (! atEnd() && isBlank (*p))
                ++p;
        }

        // Moves past the first terminator found after skipping `offset` bytes.
        bool skipPast (size_t offset, const char* terminator) noexcept
        {
            p += offset;
            const auto n = std::strlen (terminator);
            for (; (size_t) (end - p) >= n; ++p)
            {
                if (std::memcmp (p, terminator, n) == 0)
                {
                    p += n;
                    return true;
                }
            }
            p = end;
            return false;
        }

        // Blanks and comments, as the framework skips them between tokens.
        bool skipSpace() noexcept
        {
            for (;;)
            {
                skipBlanks();
                if (! startsWith ("<!--"))
                    return true;
                if (! skipPast (4, "-->"))
                    return false;
            }
        }

        bool scanName() noexcept
        {
            const auto* start = p;
            while (! atEnd() && isNameChar (*p))
                ++p;
            return p != start;
        }

        // "&amp;" and its three siblings (any letter case), "&#ddd;" and
        // "&#xhh;": exactly the references the framework reads to their ';'.
        bool scanReference() noexcept
        {
            ++p;
            for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto n = std::strlen (named);
                if ((size_t) (end - p) >= n && equalsIgnoringCase (p, named, n))
                {
                    p += n;
                    return true;
                }
            }

            if (peek (0) != '#')
                return false;
            ++p;

            const bool hex = peek (0) == 'x' || peek (0) == 'X';
            if (hex)
                ++p;

            int digits = 0;
            while (! atEnd() && (hex ? isHexDigit (*p) : (*p >= '0' && *p <= '9')))
            {
                ++p;
                ++digits;
            }

            if (digits == 0 || digits > (hex ? 8 : 12) || peek (0) != ';')
                return false;
            ++p;
            return true;
        }

        bool scanQuoted() noexcept
        {
            const char quote = *p++;
            for (;;)
            {
                if (atEnd())
                    return false;
                if (*p == quote)
                {
                    ++p;
                    return true;
                }
                if (*p == '&')
                {
                    if (! scanReference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
        }

        bool scanOpeningTag (bool& selfClosed) noexcept
        {
            ++p; // '<'
            if (! skipSpace() || ! scanName())
                return false;

            for (;;)
            {
                if (! skipSpace() || atEnd())
                    return false;

                if (*p == '/' && peek (1) == '>')
                {
                    p += 2;
                    selfClosed = true;
                    return true;
                }

                if (*p == '>')
                {
                    ++p;
                    selfClosed = false;
                    return true;
                }

                if (! scanName() || ! skipSpace() || peek (0) != '=')
                    return false;
                ++p;

                if (! skipSpace() || (peek (0) != '"' && peek (0) != '\'') || ! scanQuoted())
                    return false;
            }
        }

        // Character data up to the next tag; comments inside it are skipped.
        bool scanText() noexcept
        {
            for (;;)
            {
                if (atEnd())
                    return false;

                if (*p == '<')
                {
                    if (! startsWith ("<!--"))
                        return true;
                    if (! skipPast (4, "-->"))
                        return false;
                }
                else if (*p == '&')
                {
                    if (! scanReference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
        }
    };
}

bool isPlainXmlWithinDepth (const char* text, size_t length, int maxDepth)
{
    if (text == nullptr)
        return false;

    // The framework's reader stops at the first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (zero - text);

    return ! hasDisguisedAsciiCharacters (text, length) && MarkupScanner (text, length).scanDocument (maxDepth);
}

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kXmlBlockMagic)
        return nullptr;

    // The same text the framework reads: the declared length, cut to the data.
    const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared <= 0)
        return nullptr;

    const auto length = (size_t) juce::jmin (sizeInBytes - 8, declared);
    if (! isPlainXmlWithinDepth (bytes + 8, length, kMaxStateXmlDepth))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

} // namespace Ltc
