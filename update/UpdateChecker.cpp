#include "update/UpdateChecker.h"

#include "engine/DecimalText.h"

#include "update/BoundedJson.h"
#include "update/DownloadPage.h"
#include "update/RegularFileRead.h"
#include "update/UpdateCheckerTesting.h"
#include "update/UpdatePlatform.h"
#include "update/UpdateRequest.h"
#include "update/UpdateWorkers.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#ifndef TCT_UPDATE_BASE_URL
 #error "The build names the update server in TCT_UPDATE_BASE_URL"
#endif

namespace Ltc
{
namespace
{
    // The update server: scheme, host and port, no path, no trailing slash.
    const juce::String kBaseUrl { TCT_UPDATE_BASE_URL };

    // The version the plug-in reports to the host.
    const juce::String kProgramVersion { JucePlugin_VersionString };

    constexpr juce::int64 kCheckIntervalMs = 24 * 60 * 60 * 1000;

    struct UpdateInfo
    {
        juce::String latestVersion;
        juce::String downloadUrl;
        juce::StringArray releaseNotes;     // Simplified Chinese
        juce::StringArray releaseNotesEn;   // English
    };

    // What a worker hands to the message thread, by value.
    struct CheckResult
    {
        bool chinese = false;
        bool ok = false;
        UpdateInfo info;
    };

    // Settings that tests may replace; message thread only.
    juce::String baseUrlOverride;
    std::function<juce::int64()> clockOverride;
    int requestDeadlineOverrideMs = 0;

    juce::String baseUrl()       { return baseUrlOverride.isNotEmpty() ? baseUrlOverride : kBaseUrl; }
    juce::int64 currentTimeMs()  { return clockOverride != nullptr ? clockOverride() : juce::Time::currentTimeMillis(); }
    int requestDeadlineMs()      { return requestDeadlineOverrideMs > 0 ? requestDeadlineOverrideMs : kUpdateRequestDeadlineMs; }

    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // juce::var::isObject holds for arrays too.
    bool isJsonObject (const juce::var& v) { return v.getDynamicObject() != nullptr; }

    //==============================================================================
    // The state file: when the last check started, and the deferred version.

    juce::File stateFile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Tessmar Timecode Tool")
                   .getChildFile ("update-check.json");
    }

    // Runs on the message thread when an editor opens, so it must not wait
    // on whatever stands at the path: only a regular file is read, and ours
    // is a few dozen bytes, so anything far larger is not read whole.
    juce::var readState()
    {
        const auto content = readSmallRegularFile (stateFile(), (size_t) kMaxJsonBytes);

        if (! content.has_value())
            return {};

        auto parsed = parseBoundedJson (juce::String::createStringFromData (content->getData(), (int) content->getSize()));
        return isJsonObject (parsed) ? parsed : juce::var();
    }

    // Truncates toward zero; a value that does not fit a signed 64-bit count
    // (or is not a number at all) reads as no check, so the next one is due.
    juce::int64 toWholeMilliseconds (double value)
    {
        constexpr double twoToThe63 = 9223372036854775808.0;

        if (! std::isfinite (value) || value >= twoToThe63 || value < -twoToThe63)
            return 0;

        return (juce::int64) value;
    }

    // What this process last stored when the file could not be written (a
    // file where the folder belongs, a read-only folder): it stands in for
    // the file until a write succeeds, so that once a day and "Later" still
    // hold within the process. Locked: until a host attaches its run loop,
    // editors are built on its thread and results handled on the plug-in's
    // own message thread.
    struct UnsavedState
    {
        juce::int64 lastCheckMs = 0;
        juce::String ignoredVersion;
    };

    std::mutex unsavedLock;
    std::optional<UnsavedState> unsavedState;

    std::optional<UnsavedState> readUnsavedState()
    {
        const std::lock_guard<std::mutex> l (unsavedLock);
        return unsavedState;
    }

    void keepUnsavedState (std::optional<UnsavedState> state)
    {
        const std::lock_guard<std::mutex> l (unsavedLock);
        unsavedState = std::move (state);
    }

    juce::int64 readLastCheckMs()
    {
        if (const auto unsaved = readUnsavedState())
            return unsaved->lastCheckMs;

        return toWholeMilliseconds ((double) readState().getProperty ("lastCheckMs", {}));
    }

    juce::String readIgnoredVersion()
    {
        if (const auto unsaved = readUnsavedState())
            return unsaved->ignoredVersion;

        const auto stored = readState().getProperty ("ignoredVersion", {});
        return stored.isString() ? stored.toString() : juce::String();
    }

    void writeState (juce::int64 lastCheckMs, const juce::String& ignoredVersion)
    {
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty ("lastCheckMs", (double) lastCheckMs);
        object->setProperty ("ignoredVersion", ignoredVersion);

        const auto file = stateFile();
        const bool saved = file.getParentDirectory().createDirectory().wasOk()
                            && file.replaceWithText (juce::JSON::toString (juce::var (object.get())), false, false, "\r\n");

        if (saved)
            keepUnsavedState ({});
        else
            keepUnsavedState (UnsavedState { lastCheckMs, ignoredVersion });
    }

    //==============================================================================
    // Version comparison: each dot-separated part read as atoi reads it,
    // saturating at the ends of int instead of overflowing.

    bool isNewerThanProgramVersion (const juce::String& latestVersion)
    {
        juce::StringArray latest, current;
        latest.addTokens (latestVersion, ".", "");
        current.addTokens (kProgramVersion, ".", "");

        const auto numParts = juce::jmax (latest.size(), current.size());

        for (int i = 0; i < numParts; ++i)
        {
            const auto a = i < latest.size() ? readDecimalInt (latest[i]) : 0;
            const auto b = i < current.size() ? readDecimalInt (current[i]) : 0;

            if (a != b)
                return a > b;
        }

        return false;
    }

    //==============================================================================
    // The alert.

    juce::String alertMessage (bool chinese, const UpdateInfo& info)
    {
        auto message = chinese ? utf8 ("新版本 ") + info.latestVersion + utf8 (" 已发布（当前 ") + kProgramVersion + utf8 ("）。")
                               : "A new version " + info.latestVersion + " is available (current " + kProgramVersion + ").";

        const auto& notes = chinese ? info.releaseNotes : info.releaseNotesEn;

        if (! notes.isEmpty())
        {
            juce::StringArray lines;

            for (const auto& note : notes)
                lines.add (utf8 ("• ") + note);

            message << "\n\n" << lines.joinIntoString ("\n");
        }

        message << "\n\n" << (chinese ? utf8 ("是否前往官网下载？") : juce::String ("Download from the website?"));
        return message;
    }

    void showAvailable (bool chinese, const UpdateInfo& info)
    {
        UpdateAlertContent content;
        content.title = chinese ? utf8 ("发现新版本") : juce::String ("Update Available");
        content.message = alertMessage (chinese, info);
        content.downloadButton = chinese ? utf8 ("前往下载") : juce::String ("Download");
        content.laterButton = chinese ? utf8 ("稍后") : juce::String ("Later");

        // The callback keeps its own copies: the alert may outlive everything else.
        updatePlatform().showAlert (content, [base = baseUrl(), latestVersion = info.latestVersion,
                                              downloadUrl = info.downloadUrl] (int result)
        {
            if (result == updateAlertDownload)
                updatePlatform().openInBrowser (downloadPageAddress (base, downloadUrl));
            else if (result == updateAlertLater)
                writeState (readLastCheckMs(), latestVersion);
        });
    }

    //==============================================================================
    // The check.

    void handleResult (const CheckResult& result)
    {
        if (! result.ok)
            return;

        if (! isNewerThanProgramVersion (result.info.latestVersion))
            return;

        if (result.info.latestVersion == readIgnoredVersion())
            return;

        showAvailable (result.chinese, result.info);
    }

    void appendNoteLines (const juce::var& notes, juce::StringArray& lines)
    {
        if (const auto* elements = notes.getArray())
            for (const auto& element : *elements)
                lines.add (element.toString());
    }

    CheckResult interpretAnswer (bool chinese, const juce::String& body)
    {
        CheckResult result;
        result.chinese = chinese;

        const auto answer = parseBoundedJson (body);

        if (! isJsonObject (answer))
            return result;

        result.info.latestVersion = answer.getProperty ("latest_version", {}).toString();
        result.info.downloadUrl = answer.getProperty ("download_url", {}).toString();

        if (result.info.latestVersion.isEmpty())
            return result;

        appendNoteLines (answer.getProperty ("notes", {}), result.info.releaseNotes);
        appendNoteLines (answer.getProperty ("notes_en", {}), result.info.releaseNotesEn);
        result.ok = true;
        return result;
    }

    // The worker thread's body. It uses nothing of this module's shared data:
    // the address arrives by value and the workers' set is held by it.
    void runWorker (std::shared_ptr<UpdateWorkers> workers, bool chinese, juce::String base, int deadlineMs)
    {
        CheckResult result;
        result.chinese = chinese;

        juce::String body;

        if (fetchUpdateAnswer (*workers, base + "/api/update?product=timecode&version=" + kProgramVersion, deadlineMs, body))
            result = interpretAnswer (chinese, body);

        workers->handOver ([workers, result]
        {
            if (! workers->isClosed())
                handleResult (result);
        });

        workers->endAtThreadExit();
    }

    void check (bool chinese)
    {
        auto workers = currentUpdateWorkers();

        if (! workers->begin())
            return;

        try
        {
            std::thread (runWorker, workers, chinese, baseUrl(), requestDeadlineMs()).detach();
        }
        catch (const std::system_error&)
        {
            // No thread to give: this check is skipped; its time is already recorded.
            workers->abandonBegin();
        }
    }

    // now - last without overflow: a difference beyond the 64-bit range stops
    // at its ends.
    juce::int64 elapsedSince (juce::int64 last, juce::int64 now)
    {
        constexpr auto maxValue = std::numeric_limits<juce::int64>::max();
        constexpr auto minValue = std::numeric_limits<juce::int64>::min();

        if (last < 0 && now > maxValue + last)
            return maxValue;

        if (last > 0 && now < minValue + last)
            return minValue;

        return now - last;
    }
}

void checkForUpdatesIfDue (bool chinese)
{
    const auto now = currentTimeMs();
    const auto last = readLastCheckMs();

    // A stored time later than now counts as no check made: a clock that was
    // once set ahead would otherwise hold checks back until that date.
    if (last <= now && elapsedSince (last, now) < kCheckIntervalMs)
        return;

    // Recorded before any request, so that a check under way counts as done.
    writeState (now, readIgnoredVersion());
    check (chinese);
}

//==============================================================================
namespace UpdateCheckerTesting
{
    void setBaseUrl (const juce::String& url)                  { baseUrlOverride = url; }
    juce::String baseUrl()                                     { return Ltc::baseUrl(); }
    void setClock (std::function<juce::int64()> clock)         { clockOverride = std::move (clock); }
    void setRequestDeadlineMs (int deadlineMs)                 { requestDeadlineOverrideMs = deadlineMs; }
    juce::String programVersion()                              { return kProgramVersion; }
    juce::File stateFile()                                     { return Ltc::stateFile(); }
    juce::var readState()                                      { return Ltc::readState(); }
    juce::int64 readLastCheckMs()                              { return Ltc::readLastCheckMs(); }
    juce::String readIgnoredVersion()                          { return Ltc::readIgnoredVersion(); }
    void writeState (juce::int64 last, const juce::String& v)  { Ltc::writeState (last, v); }
    void forgetUnsavedState()                                  { keepUnsavedState ({}); }
    bool isNewerThanProgramVersion (const juce::String& v)     { return Ltc::isNewerThanProgramVersion (v); }
}

} // namespace Ltc
