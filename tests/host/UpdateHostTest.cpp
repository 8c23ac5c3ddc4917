// The bundle's update check as a host runs it. The bundle asks the address it
// was built with, so the stand-in update server listens there, on loopback.

#include "host/PluginHost.h"
#include "support/MessageLoop.h"
#include "support/UpdateServer.h"

namespace
{
    using UpdateTestSupport::ScopedEnv;
    using UpdateTestSupport::UpdateServer;

    const juce::URL kBundleAddress { TCT_UPDATE_BASE_URL };

    // Only a build that asks loopback is served here: any other would send
    // the tests' requests out to a real server.
    bool bundleAsksLoopback() { return kBundleAddress.getDomain() == "127.0.0.1"; }

    juce::File makeTempDir()
    {
        auto d = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tct_host_update", "", false);
        d.createDirectory();
        return d;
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

        const juce::File dir;

    private:
        ScopedEnv home, xdgConfig, proxy, allProxy, allProxyUpper;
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
