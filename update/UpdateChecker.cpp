#include "update/UpdateChecker.h"

#include "update/BoundedJson.h"
#include "update/DownloadPage.h"
#include "update/UpdateEnvironment.h"
#include "update/UpdatePlatform.h"
#include "update/UpdateRequest.h"
#include "update/UpdateState.h"
#include "update/UpdateVersion.h"
#include "update/UpdateWorkers.h"

#include <limits>
#include <memory>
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

    // What a check takes of its environment to the end: the server's address
    // by value, and the desktop held weakly (see UpdateEnvironment::platform).
    struct CheckContext
    {
        juce::String baseUrl;
        std::weak_ptr<UpdatePlatform> platform;
    };

    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // juce::var::isObject holds for arrays too.
    bool isJsonObject (const juce::var& v) { return v.getDynamicObject() != nullptr; }

    //==============================================================================
    // The alert.

    juce::String alertMessage (bool chinese, const UpdateInfo& info)
    {
        const auto current = programVersion();
        auto message = chinese ? utf8 ("新版本 ") + info.latestVersion + utf8 (" 已发布（当前 ") + current + utf8 ("）。")
                               : "A new version " + info.latestVersion + " is available (current " + current + ").";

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

    void showAvailable (bool chinese, const UpdateInfo& info, const CheckContext& context)
    {
        const auto platform = context.platform.lock();

        if (platform == nullptr)
            return;

        UpdateAlertContent content;
        content.title = chinese ? utf8 ("发现新版本") : juce::String ("Update Available");
        content.message = alertMessage (chinese, info);
        content.downloadButton = chinese ? utf8 ("前往下载") : juce::String ("Download");
        content.laterButton = chinese ? utf8 ("稍后") : juce::String ("Later");

        // The callback keeps its own copies: the alert may outlive everything else.
        platform->showAlert (content, [context, latestVersion = info.latestVersion,
                                       downloadUrl = info.downloadUrl] (int result)
        {
            if (result == updateAlertDownload)
            {
                if (const auto desktop = context.platform.lock())
                    desktop->openInBrowser (downloadPageAddress (context.baseUrl, downloadUrl));
            }
            else if (result == updateAlertLater)
            {
                UpdateState::writeState (UpdateState::readLastCheckMs(), latestVersion);
            }
        });
    }

    //==============================================================================
    // The check.

    void handleResult (const CheckResult& result, const CheckContext& context)
    {
        if (! result.ok)
            return;

        if (! isNewerVersion (result.info.latestVersion, programVersion()))
            return;

        if (result.info.latestVersion == UpdateState::readIgnoredVersion())
            return;

        showAvailable (result.chinese, result.info, context);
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
    // the context arrives by value (the desktop only as a weak handle, which
    // the worker never locks) and the workers' set is held by it.
    void runWorker (std::shared_ptr<UpdateWorkers> workers, bool chinese, CheckContext context, int deadlineMs)
    {
        CheckResult result;
        result.chinese = chinese;

        juce::String body;

        if (fetchUpdateAnswer (*workers, context.baseUrl + "/api/update?product=timecode&version=" + programVersion(), deadlineMs, body))
            result = interpretAnswer (chinese, body);

        workers->handOver ([workers, result, context]
        {
            if (! workers->isClosed())
                handleResult (result, context);
        });

        workers->endAtThreadExit();
    }

    void check (bool chinese, const UpdateEnvironment& environment)
    {
        auto workers = currentUpdateWorkers();

        if (! workers->begin())
            return;

        try
        {
            std::thread (runWorker, workers, chinese, CheckContext { environment.baseUrl, environment.platform },
                         environment.requestDeadlineMs).detach();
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

void checkForUpdatesIfDue (bool chinese, const UpdateEnvironment& environment)
{
    const auto now = environment.currentTimeMs();
    const auto last = UpdateState::readLastCheckMs();

    // A stored time later than now counts as no check made: a clock that was
    // once set ahead would otherwise hold checks back until that date.
    if (last <= now && elapsedSince (last, now) < kCheckIntervalMs)
        return;

    // Recorded before any request, so that a check under way counts as done.
    UpdateState::writeState (now, UpdateState::readIgnoredVersion());
    check (chinese, environment);
}

void checkForUpdatesIfDue (bool chinese)
{
    checkForUpdatesIfDue (chinese, defaultUpdateEnvironment());
}

UpdateEnvironment defaultUpdateEnvironment()
{
    static const std::shared_ptr<UpdatePlatform> desktop = createDesktopUpdatePlatform();

    UpdateEnvironment environment;
    environment.baseUrl = kBaseUrl;
    environment.platform = desktop;
    return environment;
}

} // namespace Ltc
