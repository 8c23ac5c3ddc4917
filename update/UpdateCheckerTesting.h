#pragma once

// For tests only: reaches the update checker's internals. The plug-in itself
// never calls any of these.

#include <juce_core/juce_core.h>

#include <functional>

namespace Ltc::UpdateCheckerTesting
{

// The update server's address in place of the build's (empty restores it).
void setBaseUrl (const juce::String& baseUrl);
juce::String baseUrl();

// A clock in place of the wall clock (nullptr restores it).
void setClock (std::function<juce::int64()> clock);

// The bound on a whole request in place of the usual one (0 restores it).
void setRequestDeadlineMs (int deadlineMs);

juce::String programVersion();

juce::File stateFile();
juce::var readState();
juce::int64 readLastCheckMs();
juce::String readIgnoredVersion();
void writeState (juce::int64 lastCheckMs, const juce::String& ignoredVersion);

// Drops what the process keeps in memory after a write that failed, so that
// the file is the state again.
void forgetUnsavedState();

bool isNewerThanProgramVersion (const juce::String& latestVersion);

} // namespace Ltc::UpdateCheckerTesting
