#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace Ltc
{

// Deepest element nesting accepted in a saved state; ours is two levels.
constexpr int kMaxStateXmlDepth = 16;

// True when the text up to its first zero byte (or its end) is one element of
// plain markup: an optional leading declaration, then elements with quoted
// attributes, text, comments, CDATA and the five named or numeric character
// references, nested at most maxDepth deep. Anything else (a DOCTYPE with its
// entities, processing instructions after the start, unterminated parts,
// malformed UTF-8 that the framework would read as ASCII) is refused, so that
// the framework's recursive XML reader only ever sees documents whose depth
// is known.
bool isPlainXmlWithinDepth (const char* text, size_t length, int maxDepth);

// The XML document of a state block in the framework's binary form (magic
// number, text length, text), or nullptr when the block is not in that form
// or its text is refused by the check above.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

} // namespace Ltc
