// The once-a-day update check against a real HTTP server on 127.0.0.1: the
// due test, the request, every kind of answer, the alert and its buttons,
// deadlines, and shutting the workers down while a request is under way.

#include "support/UpdateTestSupport.h"
#include "update/UpdateVersion.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using State = Ltc::UpdateState;

namespace
{
    // One day in milliseconds, 24 × 60 × 60 × 1000. The due tests add it to or subtract it from
    // the fixture's clockMs to land just either side of the one-day boundary.
    constexpr juce::int64 kDay = 86400000;

    // juce::String::fromUTF8 decodes the literal as UTF-8, which the expected texts need because
    // they hold non-ASCII captions and bullet characters.
    juce::String u8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Reads lastCheckMs from raw state text rather than through State, so a test can examine a
    // copy taken at a given moment, such as the one the server captured with a request. Converting
    // through double accepts both integer and floating JSON numbers. A missing member gives a void
    // var, which converts to 0.
    juce::int64 storedTimeIn (const juce::String& stateText)
    {
        return (juce::int64) (double) juce::JSON::parse (stateText).getProperty ("lastCheckMs", {});
    }

    class UpdateCheck : public UpdateCheckFixture
    {
    protected:
        // Writes the text exactly as given, so a test can plant values the state writer itself
        // would never produce. The parent folder is created first because a fresh home may not
        // have it yet.
        void putStateText (const juce::String& text)
        {
            const auto f = State::stateFile();
            ASSERT_TRUE (f.getParentDirectory().createDirectory());
            ASSERT_TRUE (f.replaceWithText (text));
        }

        // Waits, without running the message loop, until no worker runs.
        static bool waitForWorkersOffTheLoop()
        {
            // The deadline is 20 s on the high-resolution counter. Returning false lets the caller
            // fail with ASSERT instead of hanging. The message loop is not pumped, so a result a
            // worker posted to the message thread stays queued, which the shutdown and
            // gone-platform tests rely on.
            const auto end = juce::Time::getMillisecondCounterHiRes() + 20000;

            while (runningWorkers() > 0)
            {
                if (juce::Time::getMillisecondCounterHiRes() > end)
                    return false;

                // Polls every 2 ms and sleeps only this thread.
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            return true;
        }
    };
}

TEST_F (UpdateCheck, FirstOpeningSendsTheRequestAfterRecordingItsTime)
{
    // 2.6.22 is newer than the program's 2.6.21, so the check ends in exactly one alert.
    server->answer (R"({"latest_version": "2.6.22"})");
    openEditor();

    // The server records each request along with the state file's contents at the moment it
    // arrived. That is how the test proves the check time was saved before the request went out.
    const auto requests = server->requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0]["path"].toString(), "/api/update?product=timecode&version=2.6.21");

    const auto stateAtRequest = requests[0]["state"].toString();
    ASSERT_TRUE (stateAtRequest.isNotEmpty()) << "the state file existed when the request arrived";
    // The stored time is the fixture's clock, not the wall clock.
    EXPECT_EQ (storedTimeIn (stateAtRequest), clockMs);

    EXPECT_EQ (platform->alerts.size(), 1u);
}

TEST_F (UpdateCheck, DueOnlyAfterADayAndNeverHeldBackByAbsurdStoredTimes)
{
    // The latest version equals the program's own, so no alert appears and only requests and the
    // state file are compared.
    server->answer (R"({"latest_version": "2.6.21"})");

    // A stored time later than now (a clock once set ahead) counts as no check made.
    struct Case { const char* name; juce::String storedTime; bool due; };
    // The rows pin the rule down. kDay - 1 ms ago is not due, while exactly kDay ago is due, so
    // the check needs now - stored >= kDay. Stored equal to now is not due, yet 1 ms ahead is due.
    // Values beyond the 64-bit range, infinities and 0 all count as due.
    const Case cases[] = {
        { "just under a day ago", juce::String (clockMs - kDay + 1), false },
        { "exactly a day ago", juce::String (clockMs - kDay), true },
        { "now", juce::String (clockMs), false },
        { "recorded 1 ms ahead", juce::String (clockMs + 1), true },
        { "recorded ten days ahead", juce::String (clockMs + 10 * kDay), true },
        { "the year 2100", "4102444800000", true },
        { "9.2e18", "9.2e18", true },
        { "-9.2e18", "-9.2e18", true },
        { "1e300", "1e300", true },
        { "near the 64-bit minimum", "-9.2233720368547758e18", true },
        { "just inside the 64-bit minimum", "-9.2233720368547e18", true },
        { "beyond the 64-bit range", "9.3e18", true },
        { "infinite", "1e400", true },
        { "minus infinite", "-1e400", true },
        { "never checked", "0", true },
    };

    // The number of requests expected so far; each due row adds exactly one.
    size_t requestsSoFar = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Storing ignoredVersion "2.5" beside the time checks that a due check replaces only the
        // time and keeps the deferred version.
        putStateText ("{\"lastCheckMs\": " + c.storedTime + ", \"ignoredVersion\": \"2.5\"}");
        // A byte snapshot, so the not-due branch proves the file was not rewritten at all, not
        // even reformatted.
        const auto before = State::stateFile().loadFileAsString();

        openEditor();

        if (c.due)
        {
            EXPECT_EQ (server->requests().size(), ++requestsSoFar);
            // Whatever absurd value was stored, a due check replaces it with the current clock.
            EXPECT_EQ (State::readLastCheckMs(), clockMs);
            EXPECT_EQ (State::readIgnoredVersion(), "2.5");
        }
        else
        {
            EXPECT_EQ (server->requests().size(), requestsSoFar);
            EXPECT_EQ (State::stateFile().loadFileAsString(), before);
        }
    }
}

// A regular file where the state's folder belongs: nothing can be saved, yet
// the process checks once a day and keeps "Later" until the file can be
// written again, which then takes what the process kept.
TEST_F (UpdateCheck, AStateThatCannotBeSavedIsKeptByTheProcess)
{
    const auto folder = State::stateFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    // A regular file at the folder's path makes creating the folder fail, and with it every save
    // of the state.
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    server->answer (R"({"latest_version": "2.7"})");
    // Two openings on the same clock give one request, so the time kept in memory stands in for
    // the file that could not be saved.
    openEditor();
    openEditor();
    EXPECT_EQ (server->requests().size(), 1u);
    ASSERT_EQ (platform->alerts.size(), 1u);

    // "Later" is kept in memory as the deferred version 2.7.
    platform->alerts[0].onResult (Ltc::updateAlertLater);
    // One millisecond short of a day, so not due and no request.
    clockMs += kDay - 1;
    openEditor();
    EXPECT_EQ (server->requests().size(), 1u);

    // Exactly a day has now passed, so the check is due again. The answer is still 2.7, which the
    // kept "Later" suppresses.
    clockMs += 1;
    openEditor();
    EXPECT_EQ (server->requests().size(), 2u);
    EXPECT_EQ (platform->alerts.size(), 1u) << "2.7 is deferred";

    // Removing the blocking file lets the next due check create the folder and write the state.
    ASSERT_TRUE (folder.deleteFile());
    clockMs += kDay;
    openEditor();
    EXPECT_EQ (server->requests().size(), 3u);
    EXPECT_EQ (platform->alerts.size(), 1u);
    const auto saved = State::readState();
    EXPECT_EQ (storedTimeIn (State::stateFile().loadFileAsString()), clockMs);
    // The saved file carries the version deferred in memory, so nothing kept during the failures
    // is lost.
    EXPECT_EQ (saved.getProperty ("ignoredVersion", {}).toString(), "2.7");
}

TEST_F (UpdateCheck, ASecondEditorWhileACheckRunsStartsNone)
{
    // "hang" keeps the request open, so the first check's worker stays running.
    server->setMode ("hang");

    check (false);
    // Waits until the server has actually received the request before the further checks start.
    ASSERT_TRUE (server->waitForEvents ("request", 1));

    // Both later checks find the first still in flight. The second comes a day minus 1 ms later,
    // which is not yet due anyway. Neither starts a worker or a request.
    check (true);
    clockMs += kDay - 1;
    check (false);

    EXPECT_EQ (runningWorkers(), 1);
    EXPECT_EQ (server->requests().size(), 1u);
}

TEST_F (UpdateCheck, EveryKindOfAnswer)
{
    // One answer per row. The defaults describe a 200 JSON answer to an English editor, with
    // nothing deferred and no alert expected.
    struct Case
    {
        juce::String name;
        juce::String body;
        int status = 200;
        const char* contentType = "application/json";
        bool chinese = false;
        // The version stored as deferred before the check; "" stores none.
        const char* deferred = "";
        bool alert = false;
        juce::String message = {};   // checked when not empty
        std::optional<juce::String> wire = {};   // sent as it is in place of an answer
        int wirePadding = 0;                     // bytes of "x" sent after the wire text
        int gzipPadding = -1;                    // when not negative, the body gzip-compressed with this many spaces after it
    };

    // Answers as bytes on the wire, status line and headers included.
    const auto wire = [] (const juce::String& name, const juce::String& text, int padding, bool alert)
    {
        Case c;
        c.name = name;
        c.wire = text;
        c.wirePadding = padding;
        c.alert = alert;
        return c;
    };

    // Rows whose body is sent gzip-compressed. Each expects no alert, so a compressed body never
    // becomes a readable answer.
    const auto compressed = [] (const juce::String& name, int padding)
    {
        Case c;
        c.name = name;
        c.body = R"({"latest_version": "2.7"})";
        c.gzipPadding = padding;
        return c;
    };

    constexpr int kMiB = 1024 * 1024;
    const juce::String newer = R"({"latest_version": "2.7"})";   // 25 bytes, 0x19
    // Headers for a chunked answer; each row appends its own chunk-size lines and data.
    const juce::String chunked = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";

    // Answers of exactly 64 KiB and one byte more.
    const juce::String padPrefix = "{\"latest_version\": \"2.7\", \"pad\": \"";
    // The prefix of length L, plus 65536 - L - 2 x's, plus the two closing characters makes
    // exactly 65536. oversizedAnswer has one x more, 65537, and gets no alert.
    const auto fullAnswer = padPrefix + juce::String::repeatedString ("x", 65536 - padPrefix.length() - 2) + "\"}";
    const auto oversizedAnswer = padPrefix + juce::String::repeatedString ("x", 65536 - padPrefix.length() - 1) + "\"}";

    // Rows given only a name and body keep every later field at its default: status 200, English,
    // nothing deferred and no alert. The status-500 row with a JSON body still alerts, and so does
    // a numeric version.
    std::vector<Case> cases = {
        { "newer, English notes", u8 (R"({"latest_version": "2.6.22", "notes": ["修复"], "notes_en": ["Fixes A", "", "Fixes B"]})"),
          200, "application/json", false, "", true,
          u8 ("A new version 2.6.22 is available (current 2.6.21).\n\n• Fixes A\n• \n• Fixes B\n\nDownload from the website?") },
        { "newer, Chinese notes", u8 (R"({"latest_version": "2.6.22", "notes": ["修复"], "notes_en": ["Fixes A"]})"),
          200, "application/json", true, "", true,
          u8 ("新版本 2.6.22 已发布（当前 2.6.21）。\n\n• 修复\n\n是否前往官网下载？") },
        { "Chinese alert without Chinese notes", R"({"latest_version": "2.7", "notes_en": ["Only English"]})",
          200, "application/json", true, "", true, u8 ("新版本 2.7 已发布（当前 2.6.21）。\n\n是否前往官网下载？") },
        { "notes that are not an array", R"({"latest_version": "2.7", "notes_en": "one line"})",
          200, "application/json", false, "", true, "A new version 2.7 is available (current 2.6.21).\n\nDownload from the website?" },
        { "notes of other types", R"({"latest_version": "2.7", "notes_en": [5, true]})",
          200, "application/json", false, "", true,
          u8 ("A new version 2.7 is available (current 2.6.21).\n\n• 5\n• 1\n\nDownload from the website?") },
        { "a number as version", R"({"latest_version": 3})", 200, "application/json", false, "", true },
        { "the same version", R"({"latest_version": "2.6.21", "notes_en": ["x"]})" },
        { "an older version", R"({"latest_version": "2.6.3"})" },
        { "deferred version", R"({"latest_version": "2.7"})", 200, "application/json", false, "2.7", false },
        { "other text than the deferred", R"({"latest_version": "2.7.0"})", 200, "application/json", false, "2.7", true },
        { "empty version", R"({"latest_version": "", "notes_en": ["x"]})" },
        { "missing version", R"({"download_url": "/x"})" },
        { "array body", R"(["2.7"])" },
        { "string body", R"("2.7")" },
        { "empty body", "" },
        { "HTML error page", "<html><body>Internal error</body></html>", 500, "text/html" },
        { "status is not examined", R"({"latest_version": "2.7"})", 500, "application/json", false, "", true },
        { "nested too deep", "{\"latest_version\": \"2.7\", \"x\": " + juce::String::repeatedString ("[", 40)
                             + juce::String::repeatedString ("]", 40) + "}" },
        { "a stack's worth of brackets", juce::String::repeatedString ("[", 65536) },
        { "digits that overflow the parser", R"({"latest_version": "2.7", "n": 123456789012345678901234567890})" },
        { "exactly 64 KiB", fullAnswer, 200, "application/json", false, "", true },
        { "one byte over 64 KiB", oversizedAnswer },

        // The transfer itself, as a hostile or broken server sends it.
        wire ("chunked", chunked + "19\r\n" + newer + "\r\n0\r\n\r\n", 0, true),
        wire ("ended by closing, no length", "HTTP/1.0 200 OK\r\n\r\n" + newer, 0, true),
        wire ("cut short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + newer, 0, false),
        wire ("cut short inside a chunk", chunked + "40\r\n" + newer, 0, false),
        wire ("4 MiB, no length", "HTTP/1.0 200 OK\r\n\r\n" + newer, 4 * kMiB, false),
        wire ("4 MiB header line", "HTTP/1.1 200 OK\r\nX-Pad: ", 4 * kMiB, false),
        wire ("not HTTP", newer, 0, false),
        wire ("nothing at all", "", 0, false),
        compressed ("gzip-encoded: not decoded", 0),
        compressed ("gzip that inflates to 16 MiB: not decoded", 16 * kMiB),
    };

    // Chunk sizes a reader might take for a negative or overflowing length,
    // each followed by a short and a 4 MiB body.
    for (const char* size : { "FFFFFFFFFFFFFFFF", "8000000000000000", "7FFFFFFFFFFFFFFF", "-1" })
    {
        // Each odd chunk size is sent once with a terminated short body and once with 4 MiB of
        // padding and no end. Neither form produces an alert.
        cases.push_back (wire (juce::String ("chunk size ") + size + ", short body", chunked + size + "\r\n" + newer + "\r\n0\r\n\r\n", 0, false));
        cases.push_back (wire (juce::String ("chunk size ") + size + ", 4 MiB body", chunked + size + "\r\n" + newer, 4 * kMiB, false));
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared for each row, so a row counts only its own alerts.
        platform->alerts.clear();
        // A stored time of 0 makes every row due; the row's deferred version is stored with it.
        State::writeState (0, c.deferred);
        if (c.wire.has_value())
            server->setControl (UpdateServer::object ({ { "raw", *c.wire }, { "raw_padding", c.wirePadding } }));
        else if (c.gzipPadding >= 0)
            server->setControl (UpdateServer::object ({ { "body", c.body }, { "gzip_padding", c.gzipPadding } }));
        else
            server->answer (c.body, c.status, c.contentType);

        // The row's flag chooses the Chinese or English alert.
        openEditor (c.chinese);

        // ASSERT stops the row before alerts[0] would be read from an empty list.
        ASSERT_EQ (platform->alerts.size(), c.alert ? 1u : 0u);

        if (c.alert && c.message.isNotEmpty())
        {
            EXPECT_EQ (platform->alerts[0].content.message, c.message);
        }
    }
}

TEST_F (UpdateCheck, AlertCaptionsInBothLanguages)
{
    server->answer (R"({"latest_version": "2.7"})");

    openEditor (false);
    // A day later the second opening is due again, so each opening yields one alert in its own
    // language.
    clockMs += kDay;
    openEditor (true);

    ASSERT_EQ (platform->alerts.size(), 2u);
    const auto& en = platform->alerts[0].content;
    const auto& zh = platform->alerts[1].content;
    EXPECT_EQ (en.title, "Update Available");
    EXPECT_EQ (en.downloadButton, "Download");
    EXPECT_EQ (en.laterButton, "Later");
    EXPECT_EQ (zh.title, u8 ("发现新版本"));
    EXPECT_EQ (zh.downloadButton, u8 ("前往下载"));
    EXPECT_EQ (zh.laterButton, u8 ("稍后"));
}

TEST_F (UpdateCheck, UnreachableServerShowsNothingAndWaitsADay)
{
    int closedPort = 0;
    {
        // Binding to port 0 makes the OS choose a free port. The listener closes at the end of
        // this scope, leaving a port where connecting is refused.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        closedPort = probe.getBoundPort();
    }
    environment.baseUrl = "http://127.0.0.1:" + juce::String (closedPort);

    openEditor();
    EXPECT_TRUE (platform->alerts.empty());
    // The time is recorded although the request failed, so an unreachable server is tried again
    // only after a day.
    EXPECT_EQ (State::readLastCheckMs(), clockMs);

    // One millisecond short of a day: no worker starts and the stored time stays at the first
    // check's clock.
    clockMs += kDay - 1;
    check (false);
    EXPECT_EQ (runningWorkers(), 0);
    EXPECT_EQ (State::readLastCheckMs(), clockMs - kDay + 1);
}

TEST_F (UpdateCheck, FollowsThreeRedirectsButNotFourNorToALocalFile)
{
    const juce::String answer = R"({"latest_version": "2.7"})";
    const auto answerFile = home->dir.getChildFile ("answer.json");
    ASSERT_TRUE (answerFile.replaceWithText (answer));

    struct Case { const char* name; juce::var control; bool alert; };
    const Case cases[] = {
        { "three hops", UpdateServer::object ({ { "redirects", 3 }, { "body", answer } }), true },
        { "four hops", UpdateServer::object ({ { "redirects", 4 }, { "body", answer } }), false },
        { "to a local file", UpdateServer::object ({ { "location", "file://" + answerFile.getFullPathName() } }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        platform->alerts.clear();
        // A stored time of 0 makes each row due, with nothing deferred.
        State::writeState (0, {});
        server->setControl (c.control);

        openEditor();
        EXPECT_EQ (platform->alerts.size(), c.alert ? 1u : 0u);
    }
}

TEST_F (UpdateCheck, DownloadOpensOnlyAddressesOnTheUpdateServer)
{
    const auto base = server->baseUrl();

    struct Case { const char* downloadUrlMember; juce::String opened; };
    // The expected address is the server's base unless download_url is a path beginning with "/"
    // that holds only plain URI characters; such a path is appended. Relative paths, other hosts,
    // shell syntax, backquotes and newlines all fall back to the base.
    const Case cases[] = {
        { "", base },
        { ", \"download_url\": \"\"", base },
        { ", \"download_url\": \"/downloads/tct?os=linux&v=2.7\"", base + "/downloads/tct?os=linux&v=2.7" },
        { ", \"download_url\": \"downloads/tct\"", base },
        { ", \"download_url\": \"http://elsewhere.example/tct\"", base },
        { ", \"download_url\": \"/$(touch /tmp/tct_never)\"", base },
        { ", \"download_url\": \"/a`id`\"", base },
        { ", \"download_url\": \"/a\\nb\"", base },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.downloadUrlMember);
        platform->alerts.clear();
        platform->opened.clear();
        State::writeState (0, {});
        server->answer (juce::String ("{\"latest_version\": \"2.7\"") + c.downloadUrlMember + "}");

        openEditor();
        ASSERT_EQ (platform->alerts.size(), 1u);

        const auto stateBefore = State::stateFile().loadFileAsString();
        // Download is recorded in the platform's opened list.
        platform->alerts[0].onResult (Ltc::updateAlertDownload);

        ASSERT_EQ (platform->opened.size(), 1u);
        EXPECT_EQ (platform->opened[0], c.opened);
        // Compared as bytes, so even rewriting the same values would fail.
        EXPECT_EQ (State::stateFile().loadFileAsString(), stateBefore) << "Download writes nothing";
    }
}

TEST_F (UpdateCheck, LaterDefersThatVersionTextAndOtherDismissalsDoNothing)
{
    server->answer (R"({"latest_version": "2.7"})");
    openEditor();
    ASSERT_EQ (platform->alerts.size(), 1u);

    const auto stateBefore = State::stateFile().loadFileAsString();
    // Dismissal and an unknown result code 3 both leave the state and the opened list untouched.
    platform->alerts[0].onResult (Ltc::updateAlertDismissed);
    platform->alerts[0].onResult (3);
    EXPECT_EQ (State::stateFile().loadFileAsString(), stateBefore);
    EXPECT_TRUE (platform->opened.empty());

    // Later writes the current time together with the version text 2.7.
    platform->alerts[0].onResult (Ltc::updateAlertLater);
    EXPECT_EQ (State::readLastCheckMs(), clockMs);
    EXPECT_EQ (State::readIgnoredVersion(), "2.7");
    EXPECT_TRUE (platform->opened.empty());

    // A day later the check is due again, but 2.7 is deferred, so the count stays at one.
    clockMs += kDay;
    openEditor();
    EXPECT_EQ (platform->alerts.size(), 1u) << "2.7 is deferred";

    // "2.7.0" differs from "2.7" as text, so deferral compares the strings, not version numbers.
    server->answer (R"({"latest_version": "2.7.0"})");
    clockMs += kDay;
    openEditor();
    EXPECT_EQ (platform->alerts.size(), 2u) << "2.7.0 is another text";
}

TEST_F (UpdateCheck, AServerThatNeverFinishesIsCutOffAtTheDeadline)
{
    // A 1.5 s bound on the whole request.
    environment.requestDeadlineMs = 1500;

    // "hang" never answers; "drip" keeps sending every 0.05 s, so only a bound on the whole
    // request ends it. The state is reset before each mode so the check is due.
    for (const char* mode : { "hang", "drip" })
    {
        SCOPED_TRACE (mode);
        State::writeState (0, {});
        server->setControl (UpdateServer::object ({ { "mode", mode }, { "drip_interval", 0.05 } }));

        // Disconnects counted beforehand, so the wait below looks for exactly one more from this
        // check.
        const auto disconnectsBefore = server->events ("disconnected").size();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        check (false);

        // Well before the framework's own 8 s time-out, and for the drip, ever.
        ASSERT_TRUE (TestSupport::pumpUntil ([] { return runningWorkers() == 0; }, 7000));
        // At least 1400 ms passed, so the worker ended near the 1500 ms bound rather than early.
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 1400.0);
        EXPECT_TRUE (server->waitForEvents ("disconnected", disconnectsBefore + 1));

        // Delivers anything still queued; no alert may result from a request that was cut off.
        TestSupport::flushMessages();
        EXPECT_TRUE (platform->alerts.empty());
    }
}

TEST_F (UpdateCheck, ShutdownCancelsAWorkerWaitingForTheServer)
{
    // Waiting for the answer to begin, and in the middle of reading it.
    for (const char* mode : { "hang", "drip" })
    {
        SCOPED_TRACE (mode);
        State::writeState (0, {});
        server->setControl (UpdateServer::object ({ { "mode", mode }, { "drip_interval", 0.05 } }));

        const auto requestsBefore = server->requests().size();
        const auto disconnectsBefore = server->events ("disconnected").size();
        check (false);
        // The server has the request and exactly one worker runs, so the shutdown interrupts a
        // request in flight.
        ASSERT_TRUE (server->waitForEvents ("request", requestsBefore + 1));
        ASSERT_EQ (runningWorkers(), 1);

        // Well within the request's own 30 s bound: cancelling ends it at once.
        EXPECT_TRUE (Ltc::shutDownUpdateWorkers (5000));
        // The server sees its connection closed by the cancelled worker.
        EXPECT_TRUE (server->waitForEvents ("disconnected", disconnectsBefore + 1));

        TestSupport::flushMessages();
        EXPECT_TRUE (platform->alerts.empty());
    }

    // The next check starts afresh.
    server->answer (R"({"latest_version": "2.7"})");
    // A day later a fresh check runs and alerts, so the shutdown left nothing that blocks later
    // checks.
    clockMs += kDay;
    openEditor();
    EXPECT_EQ (platform->alerts.size(), 1u);
}

// The close that a shutdown makes drops the last reference to the workers'
// set as soon as it returns, so a worker must touch nothing of the set once
// that close can see it ended: its end comes after its function returns, in
// the C++ runtime. ThreadSanitizer reports a fault here (a condition
// variable freed under the runtime's broadcast); a test tree built with it
// runs this test.
TEST_F (UpdateCheck, ClosingAsTheLastWorkerEndsFreesNothingItStillTouches)
{
    // The same version as the program, so no alert.
    server->answer (R"({"latest_version": "2.6.21"})");

    // Alternates between shutting down while the worker may still be running and shutting down
    // after it has finished its work.
    for (const bool waitForTheAnswer : { false, true, false, true })
    {
        State::writeState (0, {});
        check (false);

        if (waitForTheAnswer)
        {
            // Lets the worker finish without pumping messages, so its result is still queued when
            // the shutdown starts.
            ASSERT_TRUE (waitForWorkersOffTheLoop());
        }

        ASSERT_TRUE (Ltc::shutDownUpdateWorkers (10000));
    }
}

TEST_F (UpdateCheck, ShutdownDropsAResultStillQueued)
{
    server->answer (R"({"latest_version": "2.7"})");
    check (false);

    // The worker has finished, and its result waits in the message queue because the loop is not
    // pumped.
    ASSERT_TRUE (waitForWorkersOffTheLoop());
    // The queued result is then flushed, and it must produce no alert.
    EXPECT_TRUE (Ltc::shutDownUpdateWorkers (1000));

    TestSupport::flushMessages();
    EXPECT_TRUE (platform->alerts.empty());
}

// A check holds its environment's platform weakly: a result handled, or a
// button pressed, after the platform has gone reaches nothing of it (the
// sanitizer tree sees any touch of the freed recorder).
TEST_F (UpdateCheck, APlatformThatHasGoneIsNeverReached)
{
    server->answer (R"({"latest_version": "2.7"})");
    openEditor();
    ASSERT_EQ (platform->alerts.size(), 1u);
    // A copy of the first alert's button handler, to be called after the platform is gone.
    const auto pressButton = platform->alerts[0].onResult;

    // A second due check, whose result is left queued.
    State::writeState (0, {});
    check (false);
    ASSERT_TRUE (waitForWorkersOffTheLoop());   // its result is queued

    const std::weak_ptr<RecordingPlatform> recorder = platform;
    platform.reset();
    environment.platform.reset();
    // With both references dropped, the expired weak pointer proves nothing else keeps the
    // recorder alive.
    ASSERT_TRUE (recorder.expired());

    // Delivers the queued result while no platform exists.
    TestSupport::flushMessages();
    pressButton (Ltc::updateAlertDownload);
    pressButton (Ltc::updateAlertLater);
    EXPECT_EQ (State::readIgnoredVersion(), "2.7") << "Later needs no platform";
}

TEST_F (UpdateCheck, UsesTheBuildsServerUnlessATestChoosesOne)
{
    const auto standard = Ltc::defaultUpdateEnvironment();
    EXPECT_TRUE (standard.baseUrl.startsWith ("http://"));
    EXPECT_FALSE (standard.baseUrl.endsWithChar ('/'));
    // 2.6.21 is the version in the request path and alert texts above.
    EXPECT_EQ (Ltc::programVersion(), "2.6.21");

    // The rest of the plug-in's own: the 30 s bound, the wall clock, the desktop.
    EXPECT_EQ (standard.requestDeadlineMs, 30000);
    // Within one second of the wall clock.
    EXPECT_LE (std::abs (standard.currentTimeMs() - juce::Time::currentTimeMillis()), 1000);
    EXPECT_NE (standard.platform, nullptr);
    // Two calls return the same platform object.
    EXPECT_EQ (standard.platform, Ltc::defaultUpdateEnvironment().platform) << "one desktop for the process";
}
