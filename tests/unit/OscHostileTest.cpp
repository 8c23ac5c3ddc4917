// Hostile datagrams against a listening bridge: nothing may crash or hang,
// and nothing may change beyond what a well-formed message is allowed to do.
#include "support/TestSupport.h"
#include "support/osc_peer.h"
#include "osc/OscPacketScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using Processor = TessmarLTCGeneratorAudioProcessor;
using namespace OscPeer;
namespace P = Ltc::ParamIds;

namespace
{
    // Every parameter and every value the bridge may write, in one comparable record.
    std::map<std::string, double> snapshot (const Processor& p)
    {
        std::map<std::string, double> values;
        for (auto* param : p.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
                values[withId->paramID.toStdString()] = p.readParam (withId->paramID.toRawUTF8());
        values["resetRequested"] = p.resetRequested.load();
        values["jumpRequested"] = p.jumpRequested.load();
        values["jumpTargetFrame"] = (double) p.jumpTargetFrame.load();
        values["oscPacked"] = p.oscPacked.load();
        values["oscValid"] = p.oscValid.load();
        values["oscRateIndex"] = p.oscRateIndex.load();
        return values;
    }

    class OscHostile : public ::testing::Test
    {
    protected:
        std::unique_ptr<Processor> processor = TestSupport::makeStandaloneProcessor();
        Ltc::OscManager& bridge = *processor->oscManager;
        UdpSocket attacker;
        int port = -1;
        int sentinelValue = 0;

        void SetUp() override
        {
            ASSERT_TRUE (configureListening (bridge, loopbackConfig (-1, { "h" })));
            port = bridge.getConfig().listenPort;
        }

        void useFormat (int formatIndex)
        {
            auto c = bridge.getConfig();
            c.formatIndex = formatIndex;
            ASSERT_TRUE (configureListening (bridge, c));
            port = bridge.getConfig().listenPort;
        }

        void send (const Bytes& datagram) { ASSERT_TRUE (attacker.sendTo (port, datagram)) << datagram.size(); }

        // Datagrams are handled in arrival order on the message thread: once a
        // later well-formed message has acted, everything before it was handled.
        // It is repeated in case the flood made the socket drop it.
        bool sentinelArrives (int timeoutMs = kDeliveryTimeoutMs)
        {
            sentinelValue = 1 - sentinelValue;
            const auto sentinel = message ("/h/jamSyncSource", { i (sentinelValue) });
            int sent = 0;
            return TestSupport::pumpUntil ([&]
            {
                if (sent++ % 50 == 0)
                    send (sentinel);
                return processor->readParam (P::jamSyncSource) == (float) sentinelValue;
            }, timeoutMs);
        }

        void expectUnchangedExceptSentinel (std::map<std::string, double> before, const char* what)
        {
            auto after = snapshot (*processor);
            before.erase (P::jamSyncSource);
            after.erase (P::jamSyncSource);
            EXPECT_EQ (after, before) << what;
        }
    };

    Bytes withType (const std::string& address, const std::string& tags, const Bytes& data)
    {
        return oscString (address) + oscString (tags) + data;
    }
}

TEST_F (OscHostile, TruncatedPacketsAreDropped)
{
    const auto before = snapshot (*processor);
    const Bytes valid = message ("/h/frameRate", { i (5) });
    const Bytes validBundle = bundle ({ valid, message ("/h/run") });

    for (size_t length = 1; length < valid.size(); ++length)
        send (valid.substr (0, length));
    for (size_t length = 1; length < validBundle.size(); ++length)
        if (length != 16 && length != 20 + valid.size()) // an empty bundle, and the first message whole
            send (validBundle.substr (0, length));

    ASSERT_TRUE (sentinelArrives());
    expectUnchangedExceptSentinel (before, "truncated");
}

TEST_F (OscHostile, WrongTypeTagsAreDroppedOrTakeTheDefaults)
{
    auto setRateRow = [this] (float row)
    {
        auto* rate = processor->parameters.getParameter (P::frameRate);
        rate->setValueNotifyingHost (rate->convertTo0to1 (row));
    };
    setRateRow (0);
    const auto before = snapshot (*processor);

    const Bytes five = oscInt (5);
    const std::vector<Bytes> dropped {
        oscString ("/h/frameRate") + five,                                  // no type tags at all
        withType ("/h/frameRate", "i", five),                               // tags without ","
        withType ("/h/frameRate", ",h", five + five),                       // 64-bit int: unsupported
        withType ("/h/frameRate", ",d", five + five),                       // double: unsupported
        withType ("/h/frameRate", ",T", {}),                                // true: unsupported
        withType ("/h/frameRate", ",N", {}),                                // nil: unsupported
        withType ("/h/frameRate", ",i", {}),                                // int without data
        withType ("/h/frameRate", ",ii", five),                             // fewer data than tags
        withType ("/h/frameRate", ",i", five + five),                       // more data than tags
        withType ("/h/frameRate", ",s", Bytes ("abcd")),                    // string without terminator
        withType ("/h/frameRate", ",b", oscInt (64) + five),                // blob longer than the packet
        withType ("/h/frameRate", ",b", oscInt (0x7FFFFFFF) + five),        // blob size at the int limit
        withType ("/h/frameRate", ",b", oscInt (-8) + five),                // negative blob size
        withType ("/h/frameRate", ",b", oscInt (3) + Bytes ("abcd")),       // blob padding not zero
        Bytes ("#bundle"),                                                  // bundle head cut short
        bundle ({}) + oscInt (2) + "ab",                                    // element shorter than 4
        bundle ({}) + oscInt (-4) + five,                                   // negative element size
        bundle ({}) + oscInt (1 << 30) + five,                              // element beyond the packet
        bundle ({}) + oscInt (4) + "xyz" + Bytes (1, '\0'),                 // element neither message nor bundle
        Bytes ("hello world!"),                                             // not OSC
        Bytes (4, '\0'),
        Bytes (1000, '\xff'),
    };
    for (const auto& d : dropped)
        send (d);
    ASSERT_TRUE (sentinelArrives());
    expectUnchangedExceptSentinel (before, "dropped");

    // Well-formed, but an argument of another type: missing to the command,
    // so the rate goes to its default row 2.
    const std::vector<Bytes> wrongType {
        withType ("/h/frameRate", ",s", oscString ("5")),
        withType ("/h/frameRate", ",b", oscInt (4) + five),
        withType ("/h/frameRate", ",r", five),
    };
    for (size_t n = 0; n < wrongType.size(); ++n)
    {
        setRateRow (0);
        send (wrongType[n]);
        ASSERT_TRUE (sentinelArrives());
        EXPECT_EQ (processor->readParam (P::frameRate), 2.0f) << n;
    }
}

TEST_F (OscHostile, LargestStringsAndAddresses)
{
    useFormat (4);
    constexpr size_t maxDatagram = 65507; // the most one IPv4 UDP datagram carries
    const auto before = snapshot (*processor);

    // A 64 KiB string does not fit a datagram: the largest that does, of
    // digits, is one segment and so not a time. An address just as long under
    // an accepted root, and a string filling the datagram without its
    // terminator, change nothing either.
    const Bytes head = oscString ("/h/mitti/time") + oscString (",s");
    send (head + oscString (std::string (maxDatagram - head.size() - 4, '7')));
    send (message ("/h/" + std::string (maxDatagram - 12, 'a')));
    send (head + Bytes (maxDatagram - head.size(), '1'));
    ASSERT_TRUE (sentinelArrives());
    expectUnchangedExceptSentinel (before, "largest strings");

    // Digits everywhere: every field saturates, then meets its limit.
    const std::string hugeField (20000, '9');
    send (message ("/h/mitti/time", { s (hugeField + ":" + hugeField + ":" + hugeField + ":" + hugeField.substr (0, 5000)) }));
    ASSERT_TRUE (sentinelArrives());
    EXPECT_TRUE (processor->oscValid.load());
    EXPECT_EQ (Ltc::timecodeToString (Ltc::unpackTimecode (processor->oscPacked.load())), "23:59:59:24");
}

TEST_F (OscHostile, NonFiniteAndHugeFloats)
{
    const float nanValue = std::numeric_limits<float>::quiet_NaN();
    const float infValue = std::numeric_limits<float>::infinity();

    send (message ("/h/smpte/timecode", { f (nanValue), f (infValue), f (-infValue), f (1.0e30f) }));
    send (message ("/h/smpte/frameRate", { f (-1.0e30f) }));
    ASSERT_TRUE (sentinelArrives());
    EXPECT_EQ (Ltc::timecodeToString (Ltc::unpackTimecode (processor->oscPacked.load())), "00:00:00:24");
    EXPECT_EQ (processor->oscRateIndex.load(), 0);

    send (message ("/h/level", { f (infValue) }));
    send (message ("/h/frameRate", { f (3.0e38f) }));
    send (message ("/h/jump", { f (-infValue), f (1.0e20f), f (-1.0e20f), f (nanValue) }));
    ASSERT_TRUE (sentinelArrives());
    EXPECT_EQ (processor->readParam (P::outputLevelDb), 0.0f);
    EXPECT_EQ (processor->readParam (P::frameRate), 5.0f);
    EXPECT_EQ (processor->jumpTargetFrame.load(), Ltc::timecodeToFrames (0, 59, 0, 0, Ltc::frameRateRow (5)));
}

// The framework's reader copies every nested bundle level once more for each
// level above it: the deepest nesting a datagram can carry (over 3000 levels)
// kept its receive thread busy for a second (sixteen under the sanitizers).
// Nesting up to 64 levels passes; deeper datagrams are dropped whole.
TEST_F (OscHostile, DeeplyNestedBundles)
{
    auto nested = [] (int depth, int rateRow)
    {
        Bytes packet = message ("/h/frameRate", { i (rateRow) });
        for (int level = 0; level < depth; ++level)
            packet = bundle ({ packet });
        return packet;
    };

    send (nested (Ltc::kMaxOscBundleNesting, 4));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return processor->readParam (P::frameRate) == 4.0f; }, kDeliveryTimeoutMs))
        << "the message at the deepest nesting let through acts";

    const auto before = snapshot (*processor);
    send (nested (Ltc::kMaxOscBundleNesting + 1, 1));
    const int deepest = (65507 - 24) / 20; // each level adds a size word, "#bundle" and a time tag
    const auto deepestPacket = nested (deepest, 1);
    for (int n = 0; n < 20; ++n)
        send (deepestPacket);

    ASSERT_TRUE (sentinelArrives());
    expectUnchangedExceptSentinel (before, "nested too deep");
}

TEST_F (OscHostile, FloodOfDatagrams)
{
    const int count = TestSupport::kSanitizerBuild ? 2000 : 5000;
    for (int n = 0; n < count; ++n)
    {
        switch (n % 4)
        {
            case 0: send (message ("/h/frameRate", { i (n % 6) })); break;
            case 1: send (Bytes (200, (char) n)); break;
            case 2: send (message ("/h/smpte/timecode", { i (1), i (2), i (3), i (n % 25) })); break;
            default: send (message ("/nobody/run")); break;
        }
    }

    ASSERT_TRUE (sentinelArrives()) << "the bridge still answers after the flood";
    const auto rate = processor->readParam (P::frameRate);
    EXPECT_TRUE (rate >= 0.0f && rate <= 5.0f && rate == std::floor (rate));
    EXPECT_FALSE (Ltc::paramIsOn (processor->readParam (P::running)));
}
