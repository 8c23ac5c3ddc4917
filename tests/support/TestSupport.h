#pragma once

// Shared helpers for the unit tests.
namespace TestSupport
{
#if defined(TCT_SANITIZE_BUILD)
    // Exhaustive sweeps that only measure breadth, not memory safety, may be
    // trimmed in the much slower sanitizer tree.
    inline constexpr bool kSanitizerBuild = true;
#else
    inline constexpr bool kSanitizerBuild = false;
#endif
}
