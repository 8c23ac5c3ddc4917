#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Ltc
{

// Reads a decimal integer the way the C library's atoll does (leading blanks
// skipped, an optional sign, digits up to the first other character; no
// digits gives 0), except that a number beyond 64 bits saturates at the
// limit instead of being undefined.
int64_t readDecimalInt64 (const juce::String& text) noexcept;

// The same for the C library's atoi: saturates at the limits of int.
int readDecimalInt (const juce::String& text) noexcept;

} // namespace Ltc
