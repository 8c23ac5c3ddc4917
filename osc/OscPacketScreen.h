#pragma once

#include <cstddef>

namespace Ltc
{

// Deepest bundle nesting let through to the framework's OSC reader. Its
// reader copies every nested level again for each level above it, so a
// datagram nested a few thousand deep costs it seconds; show-control peers
// nest a level or two.
constexpr int kMaxOscBundleNesting = 64;

// True when a datagram is one well-formed OSC 1.0 message or bundle, built
// only of the argument types the framework reads (int32, float32, string,
// blob, colour), with every size inside the packet, bundles nested at most
// kMaxOscBundleNesting deep, addresses of printable ASCII other than blank
// (0x21..0x7E) and string arguments of valid UTF-8. Anything else must not
// reach the framework's reader: a blob size near the int limit overflows
// inside it, other address bytes corrupt its heap, and its string class
// reads invalid UTF-8 past the end.
bool isWellFormedOscPacket (const void* data, size_t size) noexcept;

// Strict UTF-8 (no overlong forms, surrogate halves or code points beyond
// U+10FFFF) over exactly `length` bytes; a NUL byte counts as text.
bool isValidUtf8 (const char* text, size_t length) noexcept;

} // namespace Ltc
