#pragma once

#include <juce_core/juce_core.h>

namespace Ltc
{

// JSON from outside (the update server's answer, the state file on disk) goes
// through these bounds before the framework's parser sees it: that parser
// recurses once per nesting level without a limit, and reads long digit runs
// into fixed-size integers that overflow.
constexpr int kMaxJsonNesting = 32;
constexpr int kMaxJsonBytes = 64 * 1024;

// True when the framework's parser can safely be given this text: it is at
// most kMaxJsonBytes of UTF-8, nests arrays and objects at most
// kMaxJsonNesting deep, and holds no number whose digits overflow the parser.
bool isWithinJsonBounds (const juce::String& text);

// juce::JSON::parse for text within the bounds above; a void value otherwise.
juce::var parseBoundedJson (const juce::String& text);

} // namespace Ltc
