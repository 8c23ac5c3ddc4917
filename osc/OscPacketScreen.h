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
// blob, colour), with every size inside the packet and bundles nested at most
// kMaxOscBundleNesting deep. Anything else must not reach the framework's
// reader: a blob size near the int limit overflows inside it.
bool isWellFormedOscPacket (const void* data, size_t size) noexcept;

} // namespace Ltc
