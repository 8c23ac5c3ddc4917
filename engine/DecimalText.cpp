/*
 * Parses decimal text with atoll's rules but no overflow: an unsigned magnitude is capped at 2^63,
 * then signed and clamped, and the int version narrows that result.
 */
#include "engine/DecimalText.h"

#include <limits>

namespace Ltc
{

int64_t readDecimalInt64 (const juce::String& text) noexcept
{
    const char* s = text.toRawUTF8();

    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\v' || *s == '\f' || *s == '\r')
        ++s;

    const bool negative = *s == '-';
    // Only one sign is taken: "+-5" stops at '-' and reads 0.
    if (*s == '-' || *s == '+')
        ++s;

    // Magnitude up to 2^63, the size of the most negative value.
    constexpr uint64_t limit = (uint64_t) std::numeric_limits<int64_t>::max() + 1;
    uint64_t magnitude = 0;

    for (; *s >= '0' && *s <= '9'; ++s)
    {
        const auto digit = (uint64_t) (*s - '0');
        // A magnitude above (limit - digit) / 10 would pass 2^63 once multiplied by 10, so it
        // sticks at the limit, and every later digit keeps it there.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }

    if (negative)
        return magnitude == limit ? std::numeric_limits<int64_t>::min() : -(int64_t) magnitude;

    return magnitude >= limit ? std::numeric_limits<int64_t>::max() : (int64_t) magnitude;
}

int readDecimalInt (const juce::String& text) noexcept
{
    // Clamped to int, "3000000000" gives 2147483647.
    return (int) juce::jlimit<int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                        readDecimalInt64 (text));
}

} // namespace Ltc
