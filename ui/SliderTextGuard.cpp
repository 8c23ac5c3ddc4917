/*
 * Wraps a slider's text parser so that typed text reaches it only when it starts with a decimal
 * number, and its result is kept only when finite; any other text returns the slider's current
 * value.
 */
#include "ui/SliderTextGuard.h"

#include <cmath>

namespace Ltc
{

bool startsWithDecimalNumber (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    if (*p == '+' || *p == '-')
        ++p;

    bool digits = false;

    while (p.isDigit())
    {
        digits = true;
        ++p;
    }

    if (*p == '.')
    {
        ++p;

        while (p.isDigit())
        {
            digits = true;
            ++p;
        }
    }

    // A lone "-" or "." has no digits and fails; "6." and ".5" both pass.
    return digits;
}

void acceptOnlyFiniteNumbers (juce::Slider& slider)
{
    // Copied before the replacement, so the wrapper calls the previous parser and not itself.
    auto parse = slider.valueFromTextFunction;

    // The function lives in the slider, so the reference never outlives it.
    slider.valueFromTextFunction = [&slider, parse] (const juce::String& text)
    {
        if (! startsWithDecimalNumber (text))
            return slider.getValue();

        const double value = parse != nullptr ? parse (text) : text.trim().getDoubleValue();

        // "1e999" parses to infinity.
        return std::isfinite (value) ? value : slider.getValue();
    };
}

} // namespace Ltc
