#pragma once

#include <juce_core/juce_core.h>

namespace Ltc
{

// The version the plug-in reports to the host: sent with each update request
// and compared with the server's answer.
juce::String programVersion();

// True when latest is a newer version than current. Both are split at every
// "." (an empty text has no parts, neighbouring points give an empty part);
// each part is read as atoi reads it, saturating at the ends of int instead of
// overflowing, and a missing part counts as 0. The first part that differs
// decides.
bool isNewerVersion (const juce::String& latest, const juce::String& current);

} // namespace Ltc
