#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>

namespace Ltc
{

// What the update check remembers between runs of the host: when the last
// check started, and the version the user deferred with "Later". Both live in
// "update-check.json" in the user's application-data folder. The check calls
// these on the message thread (and, until a host attaches its run loop, on the
// host's own thread).
class UpdateState
{
public:
    UpdateState() = delete;

    // The file's path; building it touches nothing on disk.
    static juce::File stateFile();

    // The parsed file when it is a JSON object within the bounds of
    // parseBoundedJson; a void value otherwise.
    static juce::var readState();

    // "lastCheckMs" truncated toward zero; 0 when there is none or it does not
    // fit a signed 64-bit count.
    static juce::int64 readLastCheckMs();

    // "ignoredVersion" when it is text; the empty string otherwise.
    static juce::String readIgnoredVersion();

    // Replaces the whole file with the two values.
    static void writeState (juce::int64 lastCheckMs, const juce::String& ignoredVersion);

private:
    // What this process last stored when the file could not be written (a
    // file where the folder belongs, a read-only folder): it stands in for
    // the file until a write succeeds, so that once a day and "Later" still
    // hold within the process. Locked: until a host attaches its run loop,
    // editors are built on its thread and results handled on the plug-in's
    // own message thread.
    struct Unsaved
    {
        juce::int64 lastCheckMs = 0;
        juce::String ignoredVersion;
    };

    static std::optional<Unsaved> readUnsaved();
    static void keepUnsaved (std::optional<Unsaved> state);

    static std::mutex unsavedLock;
    static std::optional<Unsaved> unsaved;

    // Tests reach the kept state through this (tests/support/UpdateTestAccess.h).
    friend struct UpdateStateTestAccess;
};

} // namespace Ltc
