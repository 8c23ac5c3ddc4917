#pragma once

#include <juce_core/juce_core.h>

namespace Ltc
{

// True when every character is one RFC 3986 allows in a path or query: the
// unreserved and sub-delimiter characters, ":", "@", "/", "?", and "%" only as
// the start of a two-digit hexadecimal escape.
bool isUriPathAndQuery (const juce::String& text);

// The address of the download page: the base URL followed by the answer's
// "download_url" when that is empty, or a path that starts with "/" and holds
// only path and query characters; the base URL alone otherwise.
juce::String downloadPageAddress (const juce::String& baseUrl, const juce::String& downloadUrl);

} // namespace Ltc
