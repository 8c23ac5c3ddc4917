// The desktop side of the update check: which page "Download" may open, that
// the page is opened without a shell (a stand-in "xdg-open" on PATH records
// what it is given), and the real alert window's results under a virtual
// X display.

#include "support/UpdateTestSupport.h"
#include "support/VirtualDisplay.h"
#include "update/DownloadPage.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

using namespace TestSupport;
using State = Ltc::UpdateState;

namespace
{
    // A stand-in "xdg-open" first on PATH. It writes the arguments it was
    // given, each ended by a NUL byte, to a file, and does nothing else.
    class FakeXdgOpen
    {
    public:
        // Members initialize in declaration order: bin, whose script makeBin writes, then
        // argsFile, then path. path sets PATH with bin placed first, so looking up xdg-open finds
        // the script.
        explicit FakeXdgOpen (const juce::File& dir)
            : bin (makeBin (dir)),
              argsFile (dir.getChildFile ("xdg-open-args")),
              path ("PATH", (bin.getFullPathName() + ":" + juce::String (std::getenv ("PATH"))).toRawUTF8())
        {
        }

        // The arguments of the next run, once it has finished.
        std::optional<juce::StringArray> nextRun()
        {
            // Returns an empty optional if the file never appears within pumpUntil's wait.
            if (! TestSupport::pumpUntil ([this] { return argsFile.existsAsFile(); }))
                return {};

            juce::MemoryBlock raw;
            argsFile.loadFileAsData (raw);
            // Deleting the file makes the next call wait for a new run instead of rereading this
            // one.
            argsFile.deleteFile();

            juce::StringArray args;
            const auto* data = static_cast<const char*> (raw.getData());

            // Splits at each NUL, so "a\0b\0" gives {"a", "b"}. Bytes after the last NUL are not
            // added.
            for (size_t start = 0, i = 0; i < raw.getSize(); ++i)
            {
                if (data[i] == 0)
                {
                    args.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
                    start = i + 1;
                }
            }

            return args;
        }

    private:
        static juce::File makeBin (const juce::File& dir)
        {
            const auto bin = dir.getChildFile ("bin");
            bin.createDirectory();

            const auto args = dir.getChildFile ("xdg-open-args").getFullPathName();
            const auto script = bin.getChildFile ("xdg-open");
            // The script writes to a .part file and then renames it, so nextRun only ever sees a
            // complete file. Writing without Unicode or a byte-order mark keeps the first line a
            // valid shebang.
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + args + ".part'\nmv '" + args + ".part' '" + args + "'\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
            return bin;
        }

        juce::File bin, argsFile;
        ScopedEnv path;
    };

    class UpdateDownloadLaunch : public UpdateCheckFixture
    {
    protected:
        void SetUp() override
        {
            UpdateCheckFixture::SetUp();
            fakeBrowser = std::make_unique<FakeXdgOpen> (home->dir);
            // Download then goes through the desktop platform, which starts xdg-open from PATH and
            // so reaches the recording script.
            platform->browser = Ltc::createDesktopUpdatePlatform();
        }

        void TearDown() override
        {
            // The fake is removed before the base fixture's teardown, the reverse of SetUp.
            fakeBrowser.reset();
            UpdateCheckFixture::TearDown();
        }

        std::unique_ptr<FakeXdgOpen> fakeBrowser;
    };

    // Searches only direct children and returns nullptr when none has the text.
    juce::TextButton* findButton (juce::Component& alert, const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == text)
                    return button;

        return nullptr;
    }

}

TEST (UpdateDownloadPage, OnlyPathsOfPlainUriCharactersAreAppended)
{
    // downloadPageAddress only builds a string, so this base is never contacted.
    const juce::String base = "http://192.0.2.7:8080";

    struct Case { juce::String downloadUrl; juce::String expected; };
    // A value is appended only when it starts with "/" and every character is a plain URI
    // character or a complete %XX escape. "/%", "/%4", "/%zz" and a raw non-ASCII character fall
    // back to the base, while "//evil.example/x" is appended as a path.
    const Case cases[] = {
        { "", base },
        { "/", base + "/" },
        { "/downloads/tct-2.7.pkg", base + "/downloads/tct-2.7.pkg" },
        { "/d?os=mac&v=2.7;lang=zh", base + "/d?os=mac&v=2.7;lang=zh" },
        { "/a~b_c!$&'()*+,=:@x", base + "/a~b_c!$&'()*+,=:@x" },
        { "/caf%C3%A9", base + "/caf%C3%A9" },
        { "downloads", base },
        { "//evil.example/x", base + "//evil.example/x" },       // still a path on our server
        { "http://evil.example/x", base },
        { "/a b", base },
        { "/a\"b", base },
        { "/a`b`", base },
        { "/a\nb", base },
        { "/a\tb", base },
        { "/a#frag", base },
        { "/a<b>", base },
        { "/a\\b", base },
        { "/a{b}", base },
        { "/a|b", base },
        { "/a^b", base },
        { "/%", base },
        { "/%4", base },
        { "/%zz", base },
        { juce::String::fromUTF8 ("/caf\xc3\xa9"), base },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Ltc::downloadPageAddress (base, c.downloadUrl), c.expected) << c.downloadUrl;
}

TEST_F (UpdateDownloadLaunch, HostileAddressesNeverReachAShell)
{
    // If any shell ran the given text, this file would exist.
    const auto marker = home->dir.getChildFile ("injected");
    const auto m = marker.getFullPathName();
    const auto base = server->baseUrl();

    struct Case { juce::String downloadUrl; juce::String opened; };
    // The first six rows hold spaces, quotes, backquotes or a newline and fall back to the base.
    // The next three use only URI characters and are passed unchanged as a single argument.
    const Case cases[] = {
        { "/$(touch " + m + ")", base },
        { "/`touch " + m + "`", base },
        { "/x; touch " + m, base },
        { "/x\"; touch " + m + "; \"", base },
        { "/x'$(touch " + m + ")'", base },
        { "/x\ntouch " + m, base },
        // Nothing but URI characters: opened as given, one argument, inert.
        { "/$(touch$IFS" + m + ")", base + "/$(touch$IFS" + m + ")" },
        { "/x;touch$IFS" + m, base + "/x;touch$IFS" + m },
        { "/'$(touch$IFS" + m + ")'", base + "/'$(touch$IFS" + m + ")'" },
        { "/download?v=2.7", base + "/download?v=2.7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.downloadUrl);
        platform->alerts.clear();
        State::writeState (0, {});

        // JSON::toString escapes the hostile values into valid JSON.
        server->answer (juce::JSON::toString (UpdateServer::object ({ { "latest_version", "2.7" },
                                                                      { "download_url", c.downloadUrl } }), true));
        openEditor();
        ASSERT_EQ (platform->alerts.size(), 1u);
        platform->alerts[0].onResult (Ltc::updateAlertDownload);

        const auto args = fakeBrowser->nextRun();
        ASSERT_TRUE (args.has_value()) << "xdg-open was started";
        // Exactly one argument, equal to the expected address.
        EXPECT_EQ (*args, juce::StringArray { c.opened });
        EXPECT_FALSE (marker.exists());
    }
}

TEST (UpdateAlertWindow, ButtonsReportTheirResults)
{
    // Runs only in the child process started under the virtual display; the ordinary run skips it.
    if (! TestSupport::isOnScreenChild())
        GTEST_SKIP() << "runs inside UpdateAlertWindow.DesktopAlertUnderAVirtualDisplay";

    TestSupport::ignoreXErrors();
    auto desktop = Ltc::createDesktopUpdatePlatform();
    const Ltc::UpdateAlertContent content { "Update Available", "A new version 2.7 is available.", "Download", "Later" };

    struct Action { const char* name; std::function<void (juce::AlertWindow&)> act; int expected; };
    const Action actions[] = {
        { "Download clicked", [] (juce::AlertWindow& a) { findButton (a, "Download")->triggerClick(); }, Ltc::updateAlertDownload },
        { "Later clicked", [] (juce::AlertWindow& a) { findButton (a, "Later")->triggerClick(); }, Ltc::updateAlertLater },
        { "Return pressed", [] (juce::AlertWindow& a) { static_cast<juce::Component&> (a).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, Ltc::updateAlertDownload },
        { "Escape pressed", [] (juce::AlertWindow& a) { static_cast<juce::Component&> (a).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, Ltc::updateAlertDismissed },
        { "window closed", [] (juce::AlertWindow& a) { static_cast<juce::Component&> (a).userTriedToCloseWindow(); }, Ltc::updateAlertDismissed },
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.name);
        // Shared, so the callback and the pumpUntil condition use one result slot that outlives
        // both.
        auto result = std::make_shared<std::optional<int>>();
        desktop->showAlert (content, [result] (int r) { *result = r; });

        // The alert just shown is the first modal component.
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (alert->isOnDesktop());
        EXPECT_EQ (alert->getName(), "Update Available");
        ASSERT_EQ (alert->getNumButtons(), 2);
        ASSERT_NE (findButton (*alert, "Download"), nullptr);
        ASSERT_NE (findButton (*alert, "Later"), nullptr);

        action.act (*alert);
        // Pumps messages until the callback has delivered its result, for at most 5000 ms.
        ASSERT_TRUE (TestSupport::pumpUntil ([result] { return result->has_value(); }, 5000));
        EXPECT_EQ (**result, action.expected);

        // The window deletes itself once dismissed.
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000));
    }
}

TEST (UpdateAlertWindow, DesktopAlertUnderAVirtualDisplay)
{
    if (TestSupport::isOnScreenChild())
        GTEST_SKIP();

    // Runs the other test in a child process under a virtual X display, with 120000 ms as its
    // limit.
    TestSupport::runOnVirtualDisplay ("UpdateAlertWindow.ButtonsReportTheirResults", 120000);
}
