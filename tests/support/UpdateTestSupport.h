#pragma once

// Shared pieces of the update checker's tests: a private user folder, a
// recording stand-in for the desktop, message-loop pumping, and the stand-in
// update server (tests/support/update_server.py) on 127.0.0.1.

#include "update/UpdateChecker.h"
#include "update/UpdateEnvironment.h"
#include "update/UpdatePlatform.h"
#include "update/UpdateState.h"
#include "update/UpdateWorkers.h"

#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "support/UpdateServer.h"
#include "support/UpdateTestAccess.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace TestSupport
{

// The user's home in a fresh temporary folder, so that no test reads or writes
// the real application-data folder, and no state kept in memory from another
// test; no proxy, so requests stay on loopback.
class ScopedUserHome
{
public:
    ScopedUserHome()
        : dir (makeDir()),
          home ("HOME", dir.getFullPathName().toRawUTF8()),
          xdgConfig ("XDG_CONFIG_HOME", dir.getChildFile (".config").getFullPathName().toRawUTF8()),
          proxy ("http_proxy", nullptr),
          proxyUpper ("HTTP_PROXY", nullptr),
          allProxy ("all_proxy", nullptr),
          allProxyUpper ("ALL_PROXY", nullptr)
    {
        Ltc::UpdateStateTestAccess::forgetUnsaved();
    }

    ~ScopedUserHome()
    {
        Ltc::UpdateStateTestAccess::forgetUnsaved();
        dir.deleteRecursively();
    }

    const juce::File dir;

private:
    static juce::File makeDir()
    {
        return makeTempFolder ("tct_update_home");
    }

    ScopedEnv home, xdgConfig, proxy, proxyUpper, allProxy, allProxyUpper;
};

inline int runningWorkers()
{
    return Ltc::UpdateWorkersTestAccess::numRunning (*Ltc::currentUpdateWorkers());
}

// Waits, pumping, until no update worker runs, then handles what they queued.
inline bool settleWorkers (int timeoutMs = 20000)
{
    const bool ended = TestSupport::pumpUntil ([] { return runningWorkers() == 0; }, timeoutMs);
    TestSupport::flushMessages();
    return ended;
}

// Records alerts and opened pages instead of showing or opening anything;
// with a browser given, opened pages also go on to it.
class RecordingPlatform final : public Ltc::UpdatePlatform
{
public:
    struct Alert
    {
        Ltc::UpdateAlertContent content;
        std::function<void (int)> onResult;
    };

    void showAlert (const Ltc::UpdateAlertContent& content, std::function<void (int)> onResult) override
    {
        alerts.push_back ({ content, std::move (onResult) });
    }

    void openInBrowser (const juce::String& address) override
    {
        opened.push_back (address);

        if (browser != nullptr)
            browser->openInBrowser (address);
    }

    std::vector<Alert> alerts;
    std::vector<juce::String> opened;
    std::unique_ptr<Ltc::UpdatePlatform> browser;
};

// Every test of a check: a private home, and an environment of its own: its
// own server, a clock the test sets, a recorder in place of the desktop. No
// worker survives the test.
class UpdateCheckFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<ScopedUserHome>();
        platform = std::make_shared<RecordingPlatform>();

        server = std::make_unique<UpdateServer> (home->dir, Ltc::UpdateState::stateFile());
        ASSERT_GT (server->port, 0) << "the stand-in update server did not start";

        environment.baseUrl = server->baseUrl();
        environment.currentTimeMs = [this] { return clockMs; };
        environment.platform = platform;
    }

    void TearDown() override
    {
        EXPECT_TRUE (Ltc::shutDownUpdateWorkers (10000));
        TestSupport::flushMessages();

        server.reset();
        home.reset();
    }

    // The check an editor makes when it opens, in this test's environment.
    void check (bool chinese = false)
    {
        Ltc::checkForUpdatesIfDue (chinese, environment);
    }

    // One opening of an editor, run until its check (if any) is fully handled.
    void openEditor (bool chinese = false)
    {
        check (chinese);
        ASSERT_TRUE (settleWorkers());
    }

    juce::int64 clockMs = 1700000000000;   // 2023-11-14
    std::unique_ptr<ScopedUserHome> home;
    std::shared_ptr<RecordingPlatform> platform;
    std::unique_ptr<UpdateServer> server;
    Ltc::UpdateEnvironment environment;
};

} // namespace TestSupport
