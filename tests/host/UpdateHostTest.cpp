// The bundle's update check as a host runs it. The bundle asks the address it
// was built with, so the stand-in update server listens there, on loopback.
// The alert's tests run on a virtual X display of their own, in a child of
// the test program, and press its buttons with the keyboard and the pointer
// as a user does.

#include "HostDisplay.h"
#include "host/PluginHost.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "support/UpdateServer.h"
#include "support/VirtualDisplay.h"

namespace
{
    using TestSupport::ScopedEnv;
    using TestSupport::UpdateServer;

    const juce::URL kBundleAddress { TCT_UPDATE_BASE_URL };

    // Only a build that asks loopback is served here: any other would send
    // the tests' requests out to a real server.
    bool bundleAsksLoopback() { return kBundleAddress.getDomain() == "127.0.0.1"; }

    juce::File makeTempDir()
    {
        return TestSupport::makeTempFolder ("tct_host_update");
    }

    // A fresh home without update state, and no proxy.
    class UpdateHome
    {
    public:
        UpdateHome()
            : dir (makeTempDir()),
              home ("HOME", dir.getFullPathName().toRawUTF8()),
              xdgConfig ("XDG_CONFIG_HOME", dir.getChildFile (".config").getFullPathName().toRawUTF8()),
              proxy ("http_proxy", nullptr),
              allProxy ("all_proxy", nullptr),
              allProxyUpper ("ALL_PROXY", nullptr)
        {
        }

        ~UpdateHome() { dir.deleteRecursively(); }

        juce::File stateFile() const { return dir.getChildFile (".config/Tessmar Timecode Tool/update-check.json"); }

        juce::var storedState() const { return juce::JSON::parse (stateFile().loadFileAsString()); }

        const juce::File dir;

    private:
        ScopedEnv home, xdgConfig, proxy, allProxy, allProxyUpper;
    };

    // The plug-in opens in Chinese; either title is its alert.
    const juce::StringArray kAlertTitles { juce::String::fromUTF8 ("发现新版本"), "Update Available" };

    bool alertOnScreen()
    {
        const auto titles = HostDisplay::visibleWindowTitles();
        return titles.contains (kAlertTitles[0]) || titles.contains (kAlertTitles[1]);
    }

    // Clicks the alert's second button, "Later". The framework centres the
    // row of buttons, 16 pixels apart, at 95 % of the window's height, and
    // sizes each to its text: "Later" is the narrower, so it starts right
    // of the centre and reaches at least 68 pixels further.
    bool clickLater()
    {
        auto bounds = HostDisplay::findWindow (kAlertTitles[0]);

        if (! bounds.has_value())
            bounds = HostDisplay::findWindow (kAlertTitles[1]);

        if (! bounds.has_value())
            return false;

        HostDisplay::moveTo (bounds->x + bounds->width / 2 + 50, bounds->y + bounds->height * 95 / 100 - 20);
        TestSupport::pumpFor (100);
        HostDisplay::press();
        TestSupport::pumpFor (50);
        HostDisplay::release();
        return true;
    }

    juce::String titlesOnScreen() { return HostDisplay::visibleWindowTitles().joinIntoString (" | "); }

    // Loads an instance, opens its editor until its update alert is on
    // screen, then closes the editor and destroys the instance.
    void showAlertFromAnInstanceThatThenGoes()
    {
        auto plugin = TestHost::loadPlugin();
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (TestSupport::pumpUntil (alertOnScreen)) << titlesOnScreen();
        editor.reset();
        plugin.reset();
    }

    // A stand-in "xdg-open" first on PATH that writes its arguments, one a
    // line, to a file.
    class FakeBrowser
    {
    public:
        explicit FakeBrowser (const juce::File& dir)
            : bin (dir.getChildFile ("bin")),
              opened (dir.getChildFile ("opened")),
              path ("PATH", (bin.getFullPathName() + ":" + juce::String (std::getenv ("PATH"))).toRawUTF8())
        {
            bin.createDirectory();
            const auto script = bin.getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + opened.getFullPathName() + ".part'\n"
                                    "mv '" + opened.getFullPathName() + ".part' '" + opened.getFullPathName() + "'\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
        }

        juce::String nextOpened() const
        {
            if (! TestSupport::pumpUntil ([this] { return opened.existsAsFile(); }))
                return {};

            return opened.loadFileAsString().trimEnd();
        }

    private:
        juce::File bin, opened;
        ScopedEnv path;
    };
}

// A regular file where the state's folder belongs: the state cannot be
// saved, and the process still checks once a day.
TEST (HostedUpdateCheck, TwoEditorsMakeOneRequestWhenTheStateCannotBeSaved)
{
    if (! bundleAsksLoopback())
        GTEST_SKIP() << "the bundle asks " << kBundleAddress.toString (false) << ", which is not served here";

    const UpdateHome home;
    const auto folder = home.stateFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    UpdateServer server (home.dir, home.stateFile(), kBundleAddress.getPort());
    ASSERT_EQ (server.port, kBundleAddress.getPort());
    server.answer (R"({"latest_version": "2.6.21"})");   // nothing newer: no alert

    auto first = TestHost::loadPlugin();
    auto second = TestHost::loadPlugin();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> firstEditor (first->createEditor());
    ASSERT_TRUE (server.waitForEvents ("request", 1));

    // A second request would follow at once; a second is long enough to see none.
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second->createEditor());
    EXPECT_FALSE (server.waitForEvents ("request", 2, 1000));
    EXPECT_TRUE (folder.existsAsFile());

    secondEditor.reset();
    firstEditor.reset();
    second.reset();
    first.reset();
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST (HostedUpdateAlert, OnAVirtualDisplay)
{
    if (TestSupport::isOnScreenChild())
        GTEST_SKIP();

    if (! bundleAsksLoopback())
        GTEST_SKIP() << "the bundle asks " << kBundleAddress.toString (false) << ", which is not served here";

    TestSupport::runOnVirtualDisplay ("HostedUpdateAlertOnScreen.*", 120000);
}

// The last instance's end shuts the plug-in's framework down and the host
// then unloads the module: the alert is closed first, and nothing of the
// module runs afterwards.
TEST (HostedUpdateAlertOnScreen, ClosedWhenTheLastInstanceGoesBeforeTheModuleIsUnloaded)
{
    if (! TestSupport::isOnScreenChild())
        GTEST_SKIP() << "runs inside HostedUpdateAlert.OnAVirtualDisplay";

    TestSupport::ignoreXErrors();
    const UpdateHome home;
    UpdateServer server (home.dir, home.stateFile(), kBundleAddress.getPort());
    ASSERT_EQ (server.port, kBundleAddress.getPort());
    server.answer (R"({"latest_version": "2.7", "notes_en": ["Faster"]})");

    showAlertFromAnInstanceThatThenGoes();
    EXPECT_TRUE (TestSupport::pumpUntil ([] { return ! alertOnScreen(); }, 5000)) << titlesOnScreen();

    // The framework's VST3 host unloads its modules when it shuts down: it
    // releases the factory, calls the module's exit function and closes it.
    juce::DeletedAtShutdown::deleteAll();
    TestSupport::pumpFor (300);
    EXPECT_FALSE (alertOnScreen()) << titlesOnScreen();
    EXPECT_EQ (home.storedState().getProperty ("ignoredVersion", "unread"), "");
}

// While another instance keeps the plug-in running, the alert outlives the
// instance whose editor showed it, and its buttons still act.
TEST (HostedUpdateAlertOnScreen, ItsButtonsStillActAfterItsInstanceIsGone)
{
    if (! TestSupport::isOnScreenChild())
        GTEST_SKIP() << "runs inside HostedUpdateAlert.OnAVirtualDisplay";

    TestSupport::ignoreXErrors();
    const UpdateHome home;
    const FakeBrowser browser (home.dir);
    UpdateServer server (home.dir, home.stateFile(), kBundleAddress.getPort());
    ASSERT_EQ (server.port, kBundleAddress.getPort());
    server.answer (R"({"latest_version": "2.7", "download_url": "/downloads/tct"})");

    auto keeper = TestHost::loadPlugin();
    ASSERT_NE (keeper, nullptr);

    // "Download", the default button: the page opens, nothing is written.
    showAlertFromAnInstanceThatThenGoes();
    TestSupport::pumpFor (300);
    ASSERT_TRUE (alertOnScreen()) << titlesOnScreen();
    const auto stateBefore = home.stateFile().loadFileAsString();
    HostDisplay::typeKey ("Return");
    EXPECT_EQ (browser.nextOpened(), kBundleAddress.toString (false) + "/downloads/tct");
    EXPECT_TRUE (TestSupport::pumpUntil ([] { return ! alertOnScreen(); }, 5000)) << titlesOnScreen();
    EXPECT_EQ (home.stateFile().loadFileAsString(), stateBefore);

    // "Later", the second button: the version is deferred in the state file.
    ASSERT_TRUE (home.stateFile().deleteFile());
    showAlertFromAnInstanceThatThenGoes();
    TestSupport::pumpFor (300);
    ASSERT_TRUE (alertOnScreen()) << titlesOnScreen();
    ASSERT_TRUE (clickLater());
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return home.storedState().getProperty ("ignoredVersion", {}) == "2.7"; }, 5000))
        << home.stateFile().loadFileAsString();
    EXPECT_TRUE (TestSupport::pumpUntil ([] { return ! alertOnScreen(); }, 5000)) << titlesOnScreen();

    keeper.reset();
}
