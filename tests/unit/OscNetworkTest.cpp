// The bridge's sockets and its life in the processor, with liblo's oscsend
// as the peer that drives it.
#include "support/OscPeer.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

using Processor = TessmarLTCGeneratorAudioProcessor;
namespace P = Ltc::ParamIds;

namespace
{
    // Holds the default port 9000 on the loopback address, without address
    // reuse: binding succeeds only while nobody else has the port, and
    // anything sent to the default target lands here.
    struct DefaultPortWatch
    {
        std::unique_ptr<OscPeer::UdpSocket> socket;

        DefaultPortWatch()
        {
            TestSupport::pumpUntil ([this]
            {
                socket = std::make_unique<OscPeer::UdpSocket> (9000);
                return socket->isBound();
            }, 10000);
        }
    };

    void generateForAWhile (Processor& p)
    {
        p.generating = true;
        for (int frame = 0; frame < 20; ++frame)
        {
            p.currentFrame = frame;
            TestSupport::pumpFor (20);
        }
        p.generating = false;
        TestSupport::pumpFor (50);
    }
}

TEST (OscNetwork, NothingIsOpenedOrSentUnderTheVst3WrapperOrAtTheDefaults)
{
    DefaultPortWatch watch;
    ASSERT_TRUE (watch.socket->isBound()) << "UDP port 9000 on 127.0.0.1 is held by something else";

    for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        const auto socketsBefore = OscPeer::socketsOfThisProcess();

        auto p = TestSupport::makeProcessor (wrapper);

        EXPECT_EQ (ProcessorTestAccess::oscBridge (*p) != nullptr, wrapper == juce::AudioProcessor::wrapperType_Standalone);
        if (ProcessorTestAccess::oscBridge (*p) != nullptr)
        {
            const auto& c = ProcessorTestAccess::oscBridge (*p)->getConfig();
            EXPECT_FALSE (c.enabled);
            EXPECT_EQ (c.listenPort, 9000);
            EXPECT_EQ (c.targetHost, "127.0.0.1");
            EXPECT_EQ (c.targetPort, 9000);
            EXPECT_EQ (c.rootName, "admin");
            EXPECT_EQ (c.formatIndex, 0);
            EXPECT_TRUE (c.acceptedRoots.isEmpty());
            EXPECT_TRUE (c.rootPermissions.isEmpty());
            EXPECT_FALSE (ProcessorTestAccess::oscBridge (*p)->isReceiving());
            EXPECT_FALSE (ProcessorTestAccess::oscBridge (*p)->isSending());
        }

        generateForAWhile (*p);

        EXPECT_EQ (OscPeer::socketsOfThisProcess(), socketsBefore) << "wrapper " << (int) wrapper;
        EXPECT_TRUE (watch.socket->receiveAll().empty()) << "wrapper " << (int) wrapper;
    }
}

TEST (OscNetwork, ReconfiguringClosesAndReopensBothSides)
{
    auto p = TestSupport::makeStandaloneProcessor();
    auto& bridge = *ProcessorTestAccess::oscBridge (*p);
    OscPeer::UdpSocket target;
    const auto udpBefore = OscPeer::udpSocketsOfThisProcess();
    auto c = OscPeer::loopbackConfig (target.port());
    ASSERT_TRUE (OscPeer::configureListening (bridge, c));
    c = bridge.getConfig();

    // While open, the listen port is taken.
    EXPECT_FALSE (OscPeer::UdpSocket (c.listenPort).isBound());
    EXPECT_TRUE (bridge.isSending());
    const auto udpWhileOpen = OscPeer::udpSocketsOfThisProcess().size();
    EXPECT_GT (udpWhileOpen, udpBefore.size());

    // The same configuration again: closed in between (nothing left over),
    // then open again.
    bridge.applyNetConfig();
    EXPECT_TRUE (bridge.isReceiving());
    EXPECT_TRUE (bridge.isSending());
    EXPECT_EQ (OscPeer::udpSocketsOfThisProcess().size(), udpWhileOpen);

    // The framework's own receiver on all addresses, for once.
    c.listenInterface = "";
    c.listenPort = OscPeer::freeUdpPort();
    bridge.setConfig (c);
    EXPECT_TRUE (bridge.isReceiving());

    // Switched off: both sides closed, the port free, messages ignored.
    c.enabled = false;
    bridge.setConfig (c);
    EXPECT_FALSE (bridge.isReceiving());
    EXPECT_FALSE (bridge.isSending());
    EXPECT_EQ (OscPeer::udpSocketsOfThisProcess(), udpBefore);
    EXPECT_TRUE (OscPeer::UdpSocket (c.listenPort).isBound());
    bridge.oscMessageReceived (juce::OSCMessage ("/h/run"));
    EXPECT_FALSE (Ltc::paramIsOn (p->readParam (P::running)));
}

TEST (OscNetwork, EachSideOpensOrFailsOnItsOwn)
{
    auto p = TestSupport::makeStandaloneProcessor();
    auto& bridge = *ProcessorTestAccess::oscBridge (*p);
    OscPeer::UdpSocket target;

    // Not an address of this machine: the receive side stays closed.
    auto c = OscPeer::loopbackConfig (target.port());
    c.listenInterface = "192.0.2.1";
    bridge.setConfig (c);
    EXPECT_FALSE (bridge.isReceiving());
    EXPECT_TRUE (bridge.isSending());

    // Ports outside 0..65535 open nothing.
    c = OscPeer::loopbackConfig (target.port());
    c.listenPort = 65536;
    c.targetPort = -1;
    bridge.setConfig (c);
    EXPECT_FALSE (bridge.isReceiving());
    EXPECT_FALSE (bridge.isSending());

    // A named send interface: datagrams leave from it, from a port the system chose.
    c = OscPeer::loopbackConfig (target.port());
    c.sendInterface = "127.0.0.1";
    ASSERT_TRUE (OscPeer::configureListening (bridge, c));
    EXPECT_TRUE (bridge.isSending());
    p->generating = true;
    bridge.timerCallback();
    const auto datagrams = target.receiveAll (1000);
    ASSERT_EQ (datagrams.size(), 4u);
    EXPECT_EQ (datagrams[0].fromAddress, "127.0.0.1");
    EXPECT_NE (datagrams[0].fromPort, bridge.getConfig().listenPort);
    EXPECT_GT (datagrams[0].fromPort, 0);

    // A send interface that is not ours: nothing is sent, receiving still works.
    c.sendInterface = "192.0.2.1";
    ASSERT_TRUE (OscPeer::configureListening (bridge, c));
    EXPECT_FALSE (bridge.isSending());
}

// oscsend (liblo) acting on the processor through the bridge.
TEST (OscNetwork, OscsendCommandsAndTimecodeActOnTheProcessor)
{
    auto p = TestSupport::makeStandaloneProcessor();
    auto& bridge = *ProcessorTestAccess::oscBridge (*p);
    auto c = OscPeer::loopbackConfig (-1, { "cue" });
    ASSERT_TRUE (OscPeer::configureListening (bridge, c));
    const int port = bridge.getConfig().listenPort;

    auto send = [port] (const std::string& address, const std::string& types = {},
                        const std::vector<std::string>& values = {})
    {
        ASSERT_EQ (OscPeer::oscsend (port, address, types, values), 0)
            << "oscsend (Debian package liblo-tools) must be installed and runnable";
    };
    auto arrives = [] (const std::function<bool()>& done) { return TestSupport::pumpUntil (done, OscPeer::kDeliveryTimeoutMs); };
    auto param = [&p] (const char* id) { return p->readParam (id); };

    send ("/cue/run");
    EXPECT_TRUE (arrives ([&] { return Ltc::paramIsOn (param (P::running)); }));

    send ("/cue/frameRate", "i", { "4" });
    EXPECT_TRUE (arrives ([&] { return param (P::frameRate) == 4.0f; }));

    send ("/cue/level", "f", { "-20.5" });
    EXPECT_TRUE (arrives ([&] { return std::abs (param (P::outputLevelDb) + 20.5f) < 1.0e-4f; }));

    send ("/cue/jamSyncSource", "i", { "2" });
    send ("/cue/jamSync", "i", { "1" });
    EXPECT_TRUE (arrives ([&] { return param (P::jamSync) == 1.0f; }));
    EXPECT_EQ (param (P::jamSyncSource), 2.0f);

    send ("/cue/jump", "iiii", { "1", "2", "3", "4" });
    EXPECT_TRUE (arrives ([&] { return p->jumpRequested.load(); }));
    EXPECT_EQ (p->jumpTargetFrame.load(), Ltc::timecodeToFrames (1, 2, 3, 4, Ltc::frameRateRow (4)));

    send ("/cue/smpte/frameRate", "i", { "5" });
    send ("/cue/smpte/timecode", "iiii", { "10", "20", "30", "12" });
    EXPECT_TRUE (arrives ([&] { return p->oscValid.load(); }));
    EXPECT_EQ (p->oscRateIndex.load(), 5);
    EXPECT_EQ (Ltc::timecodeToString (Ltc::unpackTimecode (p->oscPacked.load())), "10:20:30:12");

    send ("/cue/reset");
    EXPECT_TRUE (arrives ([&] { return p->resetRequested.load(); }));

    send ("/cue/pause");
    EXPECT_TRUE (arrives ([&] { return ! Ltc::paramIsOn (param (P::running)); }));
}

// An enabled bridge that accepts its own root with the timecode right hears
// its own output: the published time becomes the received time.
TEST (OscNetwork, ABridgeListeningToItselfReceivesItsOwnTimecode)
{
    auto p = TestSupport::makeStandaloneProcessor();
    auto& bridge = *ProcessorTestAccess::oscBridge (*p);

    bool listening = false;
    for (int attempt = 0; attempt < 5 && ! listening; ++attempt)
    {
        const int port = OscPeer::freeUdpPort();
        auto c = OscPeer::loopbackConfig (port, { "admin" }, Ltc::OscManager::timecodeInputRight);
        c.listenPort = port;
        bridge.setConfig (c);
        listening = bridge.isReceiving();
    }
    ASSERT_TRUE (listening);

    const int64_t frame = Ltc::timecodeToFrames (3, 4, 5, 6, Ltc::frameRateRow (4));
    p->currentRateIndex = 4;
    p->currentFrame = frame;
    p->generating = true;

    // One set goes out per frame change, and UDP may lose a datagram (more so
    // while other test programs share the loopback): if nothing has come back
    // after a while, step the frame away and back so the set is sent again.
    const auto started = juce::Time::getMillisecondCounter();
    int resends = 0;
    auto received = [&]
    {
        if (p->oscValid.load() && p->oscRateIndex.load() == 4
            && Ltc::timecodeToString (Ltc::unpackTimecode (p->oscPacked.load())) == "03:04:05:06")
            return true;
        if (juce::Time::getMillisecondCounter() - started > (juce::uint32) (1000 * (resends + 1)))
        {
            ++resends;
            p->currentFrame = frame + 1;
            bridge.timerCallback();
            p->currentFrame = frame;
        }
        return false;
    };
    EXPECT_TRUE (TestSupport::pumpUntil (received, OscPeer::kDeliveryTimeoutMs));
    EXPECT_EQ (Ltc::timecodeToString (Ltc::unpackTimecode (p->oscPacked.load())), "03:04:05:06");
    EXPECT_FALSE (Ltc::paramIsOn (p->readParam (P::running))) << "running/locked are not commands";
}
