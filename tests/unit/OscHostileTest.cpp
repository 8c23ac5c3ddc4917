// Hostile datagrams against a listening bridge: nothing may crash or hang,
// and nothing may change beyond what a well-formed message is allowed to do.
#include "support/TestSupport.h"
#include "support/OscPeer.h"
#include "support/ProcessorHarness.h"
#include "osc/OscPacketScreen.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <vector>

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
        Ltc::OscManager& bridge = *ProcessorTestAccess::oscBridge (*processor);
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
    auto setRateRow = [this] (float row) { TestSupport::setParam (*processor, P::frameRate, row); };
    // The text-locate format, so that string arguments reach the handler.
    useFormat (4);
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
        // Address bytes outside printable ASCII: the framework's address
        // parser copied a negative size on these (heap corruption), or read
        // an overlong "/" as a separator (/h/run).
        message ("/\xAF"),
        message ("/h\xAF"),
        message ("/cue/\xAF"),
        message ("/h\xC0\xAFrun"),
        message ("/h/run\x7F"),
        message ("/h/ run"),
        message ("/h/\x01run"),
        message ("/h/r\xC3\xBCn"),                                           // valid UTF-8, still not ASCII
        // String arguments that are not UTF-8: F0 A0 read as a blank and
        // trimming walked past the terminator.
        message ("/h/mitti/time", { s ("\xF0\xA0") }),
        message ("/h/mitti/time", { s ("1:2:3\xF0\xA0") }),
        message ("/h/mitti/locate", { s ("\xE2\x80") }),                     // cut short
        message ("/h/mitti/time", { s ("\x80" "1:2:3") }),                    // lone continuation byte
        message ("/h/mitti/time", { s ("\xC0\xB1:2:3") }),                   // overlong "1"
        message ("/h/mitti/time", { s ("\xED\xA0\x80") }),                   // surrogate half
        message ("/h/mitti/time", { s ("\xF4\x90\x80\x80") }),               // beyond U+10FFFF
        message ("/h/mitti/time", { s ("\xFF" "1:2:3") }),
        message ("/h/frameRate", { i (5), s ("\xF0\xA0") }),                  // on any address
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

// The boundaries of strict UTF-8, on both sides.
TEST (OscStringScreen, AcceptsOnlyStrictUtf8)
{
    const std::string valid[] = {
        "", "1:2:3:4", "\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
        "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "01:02:03:04 \xE5\xB8\xA7",
    };
    const std::string invalid[] = {
        "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC2", "\xC2\x7F", "\xE0\x9F\xBF", "\xE1\x80", "\xED\xA0\x80",
        "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF0\xA0", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFE", "\xFF",
        "1:2:3\xE2\x80", "\xE2\x80" "1",
    };
    for (const auto& text : valid)
        EXPECT_TRUE (Ltc::isValidUtf8 (text.data(), text.size())) << juce::String::toHexString (text.data(), (int) text.size());
    for (const auto& text : invalid)
        EXPECT_FALSE (Ltc::isValidUtf8 (text.data(), text.size())) << juce::String::toHexString (text.data(), (int) text.size());
}

//==============================================================================
// A short fuzz with a fixed seed, from valid messages of every kind the bridge
// reads: half of the datagrams have bytes changed anywhere, half keep a valid
// encoding around an address or string text changed at the byte level (where
// the framework's text handling broke). They go first to the screen alone,
// then through the whole receiving chain: screen, the framework's reader and
// the handler. Under the sanitizers a read past a datagram or a text fails.
namespace
{
    struct MessageShape
    {
        std::string address;
        std::vector<Arg> args;

        Bytes encode() const { return message (address, args); }
    };

    // One valid message for every path through the handler, in all three
    // timecode styles, with every argument type the screen lets through.
    std::vector<MessageShape> validShapes()
    {
        const auto blob = Arg { 'b', oscInt (3) + Bytes ("ab\xFF") + Bytes (1, '\0') };
        const auto colour = Arg { 'r', oscInt (0x11223344) };
        return {
            { "/h/run", {} }, { "/h/run", { i (0) } }, { "/h/pause", {} }, { "/h/reset", {} },
            { "/h/jump", { i (1), i (2), i (3), i (4) } }, { "/h/frameRate", { i (3) } }, { "/h/level", { f (-12.5f) } },
            { "/h/language", { i (1) } }, { "/h/theme", { i (0) } }, { "/h/mtcOutput", { i (1) } },
            { "/h/jamSync", { i (1) } }, { "/h/jamSyncSource", { i (2) } },
            { "/h/smpte/timecode", { i (1), i (2), i (3), i (4) } }, { "/h/smpte/frameRate", { i (1) } },
            { "/h/td/timecode/hour", { i (1) } }, { "/h/td/timecode/minute", { f (2.0f) } },
            { "/h/td/timecode/second", { i (3) } }, { "/h/td/timecode/frame", { i (4) } },
            { "/h/td/timecode/rate", { i (2) } },
            { "/h/mitti/time", { s ("01:02:03:04") } }, { "/h/mitti/locate", { s (" 10.20.30.15 ") } },
            { "/h/mitti/time", { s ("1:2:3") } }, { "/h/mitti/time", { s ("") } }, { "/h/mitti/locate", { s (" ") } },
            { "/h/mitti/frameRate", { i (4) } },
            { "/h/frameRate", { blob, colour, s ("x") } },
        };
    }

    std::vector<Bytes> validDatagrams()
    {
        std::vector<Bytes> all;
        for (const auto& shape : validShapes())
            all.push_back (shape.encode());
        all.push_back (bundle ({ all[12], all[19] }));
        all.push_back (bundle ({ all[1], bundle ({ all[5], all[20] }) }));
        return all;
    }

    // The datagrams that once reached the framework's reader or the handler
    // unsafely.
    std::vector<Bytes> onceHarmfulDatagrams()
    {
        return { message ("/\xAF"), message ("/h\xAF"), message ("/cue/\xAF"), message ("/h\xC0\xAFrun"),
                 message ("/h/mitti/time", { s ("\xF0\xA0") }), bundle ({ message ("/h\xAF") }) };
    }

    class DatagramFuzzer
    {
    public:
        size_t below (size_t n) { return n == 0 ? 0 : (size_t) (random() % n); }

        Bytes next()
        {
            if (below (2) == 0)
                return mutateBytes (seeds[below (seeds.size())]);

            auto shape = shapes[below (shapes.size())];
            std::vector<std::string*> texts { &shape.address };
            std::vector<std::string> strings (shape.args.size());

            for (size_t n = 0; n < shape.args.size(); ++n)
                if (shape.args[n].type == 's')
                    texts.push_back (&(strings[n] = shape.args[n].data.substr (0, shape.args[n].data.find ('\0'))));

            mutateText (*texts[below (texts.size())]);

            for (size_t n = 0; n < shape.args.size(); ++n)
                if (shape.args[n].type == 's')
                    shape.args[n] = s (strings[n]);
            return shape.encode();
        }

    private:
        std::mt19937 random { 13u };
        const std::vector<MessageShape> shapes = validShapes();
        const std::vector<Bytes> seeds = validDatagrams();

        char someByte()
        {
            static const unsigned char bytes[] = { 0x01, ' ', '#', ',', '/', ':', '.', '0', '9', 'h', 'i', 'f', 's',
                                                   'b', 'r', 'd', 0x7F, 0x80, 0xA0, 0xAF, 0xBF, 0xC0, 0xC3, 0xE2,
                                                   0xED, 0xF0, 0xF4, 0xFF, 0x00 };
            return (char) bytes[below (std::size (bytes))];
        }

        // Pieces of UTF-8 cut short, overlong, out of range or misplaced,
        // often at the end of the text, where they once read past it.
        void mutateText (std::string& text)
        {
            static const char* const pieces[] = { "\xF0\xA0", "\xE2\x80", "\xC0\xAF", "\xC0\xA0", "\xED\xA0\x80",
                                                  "\xF4\x90\x80\x80", "\xC2\xA0", "\xE5\xB8\xA7", "\x80", "\xFF",
                                                  "\xF0", " ", "/", ":", "\t" };

            for (size_t edits = 1 + below (2); edits > 0; --edits)
            {
                const auto at = below (3) == 0 ? text.size() : below (text.size() + 1);
                switch (below (3))
                {
                    case 0:  text.insert (at, pieces[below (std::size (pieces))]); break;
                    case 1:  if (at < text.size()) text[at] = someByte(); break;
                    default: text.erase (at, 1 + below (3)); break;
                }
            }
            text.erase (std::find (text.begin(), text.end(), '\0'), text.end());
        }

        Bytes mutateBytes (Bytes d)
        {
            for (size_t edits = 1 + below (4); edits > 0; --edits)
            {
                switch (below (7))
                {
                    case 0: if (! d.empty()) d[below (d.size())] ^= (char) (1u << below (8)); break;
                    case 1: if (! d.empty()) d[below (d.size())] = someByte(); break;
                    case 2: d.insert (below (d.size() + 1), 1, someByte()); break;
                    case 3: if (! d.empty()) d.erase (below (d.size()), 1 + below (4)); break;
                    case 4: d.resize (below (d.size() + 1)); break;
                    case 5:
                        if (d.size() >= 4)
                        {
                            const int32_t words[] = { 0, 1, 3, 4, 8, 16, -1, -4, 0x7FFFFFFF, (int32_t) 0x80000000,
                                                      1 << 16, (int32_t) d.size() };
                            d.replace (below (d.size() / 4) * 4, 4, oscInt (words[below (std::size (words))]));
                        }
                        break;
                    default:
                        if (! d.empty())
                        {
                            const auto piece = d.substr (below (d.size()), 1 + below (8));
                            d.insert (below (d.size() + 1), piece);
                        }
                        break;
                }
            }
            return d;
        }
    };
}

TEST (OscFuzz, ScreenStaysWithinEveryMutatedDatagram)
{
    for (const auto& d : validDatagrams())
        EXPECT_TRUE (Ltc::isWellFormedOscPacket (d.data(), d.size())) << d;
    for (const auto& d : onceHarmfulDatagrams())
        EXPECT_FALSE (Ltc::isWellFormedOscPacket (d.data(), d.size())) << d;

    // Each in a buffer of its exact size, so that a read one byte beyond is caught.
    DatagramFuzzer fuzzer;
    for (int n = 0; n < 50000; ++n)
    {
        const auto d = fuzzer.next();
        const std::vector<unsigned char> exact (d.begin(), d.end());
        Ltc::isWellFormedOscPacket (exact.data(), exact.size());
    }
}

TEST_F (OscHostile, FuzzedDatagramsThroughTheWholeChain)
{
    DatagramFuzzer fuzzer;

    for (const int formatIndex : { 0, 1, 4 })
    {
        SCOPED_TRACE (formatIndex);
        useFormat (formatIndex);

        for (const auto& d : onceHarmfulDatagrams())
            send (d);

        for (int n = 1; n <= 1000; ++n)
        {
            send (fuzzer.next());

            // Paced, so that the sockets' queues never drop what the fuzz sends.
            if (n % 100 == 0)
            {
                ASSERT_TRUE (sentinelArrives());
            }
        }

        // Whatever arrived, every value the bridge wrote stays within its limits.
        const auto rate = processor->readParam (P::frameRate);
        EXPECT_TRUE (rate >= 0.0f && rate <= 5.0f && rate == std::floor (rate)) << rate;
        const auto level = processor->readParam (P::outputLevelDb);
        EXPECT_TRUE (level >= -60.0f && level <= 0.0f) << level;
        EXPECT_TRUE (processor->oscRateIndex.load() >= 0 && processor->oscRateIndex.load() <= 5);
        const auto received = Ltc::unpackTimecode (processor->oscPacked.load());
        EXPECT_TRUE (received.hours <= 23 && received.minutes <= 59 && received.seconds <= 59 && received.frames <= 29)
            << Ltc::timecodeToString (received);
        const auto target = processor->jumpTargetFrame.load();
        EXPECT_TRUE (target >= 0 && target < 30 * 24 * 60 * 60) << target;
    }
}
