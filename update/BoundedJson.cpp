#include "update/BoundedJson.h"

namespace Ltc
{
namespace
{
    // The framework reads the integer part of a number into a signed 64-bit
    // value digit by digit, and an exponent into an int.
    constexpr int kMaxIntegerDigits = 18;
    constexpr int kMaxExponentDigits = 9;

    bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
}

// Mirrors how the framework's parser walks the text: strings open with either
// quote character and honour backslash escapes; brackets and numbers count only
// outside strings. Wherever the two could disagree this scan sees more depth
// or longer numbers than the parser would, never less.
bool isWithinJsonBounds (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) kMaxJsonBytes)
        return false;

    int depth = 0;
    juce::juce_wchar quote = 0;   // the open string's quote character, 0 outside strings
    bool escaped = false;
    juce::juce_wchar previous = 0;

    // Digits of the number being read, and which part of it they belong to.
    enum class NumberPart { integer, fraction, exponent };
    auto part = NumberPart::integer;
    int digitRun = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;

            previous = c;
            continue;
        }

        if (isAsciiDigit (c))
        {
            ++digitRun;

            if ((part == NumberPart::integer && digitRun > kMaxIntegerDigits)
                 || (part == NumberPart::exponent && digitRun > kMaxExponentDigits))
                return false;

            previous = c;
            continue;
        }

        const bool afterNumberPart = isAsciiDigit (previous) || previous == '.';
        const bool exponentSign = (c == '+' || c == '-') && part == NumberPart::exponent && digitRun == 0
                                    && (previous == 'e' || previous == 'E');
        digitRun = 0;

        if (c == '.' && isAsciiDigit (previous) && part == NumberPart::integer)
            part = NumberPart::fraction;
        else if ((c == 'e' || c == 'E') && afterNumberPart && part != NumberPart::exponent)
            part = NumberPart::exponent;
        else if (! exponentSign)
            part = NumberPart::integer;

        if (c == '-' && ! exponentSign)
        {
            // The parser takes the first character after a minus sign (and any
            // white space) as a digit, whatever it is.
            if (! isAsciiDigit (*p.findEndOfWhitespace()))
                return false;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxJsonNesting)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
        }

        previous = c;
    }

    return true;
}

juce::var parseBoundedJson (const juce::String& text)
{
    if (! isWithinJsonBounds (text))
        return {};

    return juce::JSON::parse (text);
}

} // namespace Ltc
