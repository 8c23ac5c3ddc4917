#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace Ltc
{

// The whole content of a file of at most maxBytes, read only when its path
// (links followed) names a regular file; nothing for anything else: missing,
// a directory, a FIFO or device, unreadable, or longer than maxBytes. Never
// waits for a writer, and reads at most maxBytes + 1 bytes whatever the size
// the file claims (a link to /dev/zero claims 0 and never ends).
std::optional<juce::MemoryBlock> readSmallRegularFile (const juce::File& file, size_t maxBytes);

} // namespace Ltc
