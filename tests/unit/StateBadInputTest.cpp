// Saved states come from project files: any bytes at all may arrive. Each bad
// block is ignored or read by the state's rules, nothing crashes or hangs, and
// a good state restored afterwards still loads fully.
#include "support/FakeMidiDevices.h"
#include "support/ProcessorTestAccess.h"
#include "support/StateSupport.h"
#include "support/TestSupport.h"

#include "engine/StateXml.h"

#include <gtest/gtest.h>

#include <random>

using namespace TestSupport;

namespace
{
    std::string nested (int depth)
    {
        std::string text = "<PARAMETERS>";
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text + "</PARAMETERS>";
    }

    std::string textOf (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    // Holds state A (defaults, mask 5) while bad blocks arrive; B is a full,
    // different state that must still load afterwards.
    struct StateBadInput : ::testing::Test
    {
        FakeMidiDevices devices;
        Processor p { devices };
        juce::MemoryBlock stateA, stateB, savedA, savedB;

        void SetUp() override
        {
            stateA = freshStateWith ({ { "ltcOutMask", "5" } });
            stateB = withParamValue (freshStateWith ({ { "mtcInDev", "in-1" }, { "ltcOutMask", "-9223372036854775805" },
                                                       { "ltcInCh", "12" }, { "routingPresets", "QQ==\t7\t3" } }),
                                     "outputLevelDb", "-33");
            Processor reference;
            restore (reference, stateB);
            savedB = save (reference);
            restore (p, stateA);
            savedA = save (p);
        }

        void expectIgnored (const void* data, int size, const char* what)
        {
            p.setStateInformation (data, size);
            EXPECT_EQ (save (p), savedA) << what << " must change nothing";
        }

        void expectIgnored (const juce::MemoryBlock& block, const char* what)
        {
            expectIgnored (block.getData(), (int) block.getSize(), what);
        }

        void expectGoodStateStillLoads()
        {
            restore (p, stateB);
            EXPECT_EQ (save (p), savedB);
            EXPECT_FLOAT_EQ (p.readParam ("outputLevelDb"), -33.0f);
            EXPECT_EQ (ProcessorTestAccess::routingPresetNames (p), juce::StringArray ("A"));
        }
    };
}

TEST_F (StateBadInput, BlocksNotInTheFrameworksFormAreIgnored)
{
    const char bytes[16] = { 0x56, 0x43, 0x32, 0x21, 4, 0, 0, 0, '<', 'a', '/', '>' };
    expectIgnored (nullptr, 0, "no data");
    expectIgnored (nullptr, 100, "a null pointer");
    expectIgnored (bytes, 0, "an empty block");
    expectIgnored (bytes, -12, "a negative size");
    expectIgnored (bytes, 8, "a header without text");
    expectIgnored (bytes, 12, "a root that is not PARAMETERS");

    auto wrongMagic = stateB;
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    expectIgnored (wrongMagic, "a wrong magic number");

    expectIgnored (rawBlock (textOf (stateB), 0), "a declared length of 0");
    expectIgnored (rawBlock (textOf (stateB), 0xFFFFFFFFll), "a negative declared length");
    expectIgnored (rawBlock (textOf (stateB), 40), "a declared length that cuts the text");

    auto embeddedZero = textOf (stateB);
    embeddedZero[embeddedZero.size() / 2] = '\0';
    expectIgnored (rawBlock (embeddedZero), "a zero byte inside the text");

    expectGoodStateStillLoads();
}

TEST_F (StateBadInput, ALengthLargerThanTheDataReadsWhatIsThere)
{
    restore (p, rawBlock (textOf (stateB), 0x7FFFFFFF));
    EXPECT_EQ (save (p), savedB);
}

TEST_F (StateBadInput, TruncatedBlocksAreIgnoredUntilTheTextIsWhole)
{
    const auto whole = stateB.getSize();
    const size_t stride = TestSupport::kSanitizerBuild ? 7 : 1;
    for (size_t length = 0; length < whole; length += stride)
    {
        p.setStateInformation (stateB.getData(), (int) length);
        const auto now = save (p);
        if (length < whole - 1)
        {
            ASSERT_EQ (now, savedA) << "cut at " << length << " of " << whole;
        }
        else
        {
            ASSERT_EQ (now, savedB) << "only the closing zero byte missing";
            restore (p, stateA);
        }
    }
    expectGoodStateStillLoads();
}

TEST_F (StateBadInput, RandomBytesAndDamagedStatesDoNoHarm)
{
    std::mt19937 rng (7);
    auto byte = [&rng] { return (char) std::uniform_int_distribution<int> (0, 255) (rng); };
    const int rounds = TestSupport::kSanitizerBuild ? 150 : 600;

    for (int round = 0; round < rounds; ++round)
    {
        // Pure noise, noise behind a valid header, and noise made of XML's own characters.
        std::string noise ((size_t) std::uniform_int_distribution<int> (0, 400) (rng), '\0');
        for (auto& c : noise)
            c = byte();
        p.setStateInformation (noise.data(), (int) noise.size());
        expectIgnored (rawBlock (noise), "random text");

        static const char xmlish[] = "<>/=\"'&;#x!?-[] PARAMETERSaAM\t\n";
        std::string markup ((size_t) std::uniform_int_distribution<int> (0, 300) (rng), ' ');
        for (auto& c : markup)
            c = xmlish[std::uniform_int_distribution<size_t> (0, sizeof (xmlish) - 2) (rng)];
        p.setStateInformation (rawBlock ("<PARAMETERS>" + markup).getData(), (int) markup.size() + 21);
        restore (p, stateA);

        // A good state with a few bytes flipped: read or ignored, never harmful.
        auto damaged = textOf (stateB);
        for (int flips = std::uniform_int_distribution<int> (1, 4) (rng); flips > 0; --flips)
            damaged[std::uniform_int_distribution<size_t> (0, damaged.size() - 1) (rng)] = byte();
        restore (p, rawBlock (damaged));
        for (auto* value : p.getParameters())
            ASSERT_TRUE (std::isfinite (value->getValue()));
        EXPECT_LE (ProcessorTestAccess::ltcInputChannel (p), 63);
        EXPECT_GE (ProcessorTestAccess::ltcInputChannel (p), 0);
        restore (p, stateA);
    }
    expectGoodStateStillLoads();
}

// The framework's XML reader recurses once per nesting level with no limit: a
// few hundred kilobytes of nested elements overflow the host's stack. Such a
// document is refused before it reaches the reader.
TEST_F (StateBadInput, DeepDocumentsAreRefusedBeforeParsing)
{
    expectIgnored (rawBlock (nested (200000)), "200000 nested elements");
    expectIgnored (rawBlock (nested (Ltc::kMaxStateXmlDepth)), "one level too deep");

    // At the limit the document is read as usual.
    auto atLimit = textOf (stateB);
    const auto inner = nested (Ltc::kMaxStateXmlDepth - 1); // with the root: exactly the deepest accepted
    atLimit.insert (atLimit.rfind ("</PARAMETERS>"), inner.substr (12, inner.size() - 25));
    restore (p, rawBlock (atLimit));
    EXPECT_FLOAT_EQ (p.readParam ("outputLevelDb"), -33.0f);
    EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (p), 12);
    restore (p, stateA);
    expectGoodStateStillLoads();
}

// A DOCTYPE's entities expand recursively (a self-referring one overflows the
// stack), and a processing instruction before text makes the framework's
// reader loop for ever: both are refused.
TEST_F (StateBadInput, DeclarationsTheReaderCannotSurviveAreRefused)
{
    expectIgnored (rawBlock ("<!DOCTYPE x [<!ENTITY a \"x&a;\">]><PARAMETERS ltcInCh=\"&a;\"/>"), "a recursive entity");
    expectIgnored (rawBlock ("<!DOCTYPE x [<!ENTITY b \"&#60;PARAM/&#62;\">]><PARAMETERS>&b;</PARAMETERS>"), "a DTD entity");
    expectIgnored (rawBlock ("<PARAMETERS ltcInCh=\"4\"><?pi?>x</PARAMETERS>"), "a processing instruction");
    expectGoodStateStillLoads();
}

// The framework reads "\xC0\xBC" as '<' and "\xC0\xBE" as '>': nesting
// written that way must not slip past the depth check.
TEST_F (StateBadInput, MalformedUtf8ThatReadsAsMarkupIsRefused)
{
    std::string disguised = "<PARAMETERS>";
    for (int i = 0; i < 100000; ++i)
        disguised += "\xc0\xbc" "a\xc0\xbe";
    expectIgnored (rawBlock (disguised), "nesting in overlong UTF-8");
    expectIgnored (rawBlock ("<PARAMETERS ltcInCh=\"5\xc0\x80\"/>"), "an overlong zero");
    expectIgnored (rawBlock ("<PARAMETERS ltcInCh=\"5\xa2/>"), "a lone continuation byte read as a quote");
    expectGoodStateStillLoads();
}

TEST_F (StateBadInput, HugeAttributesLoad)
{
    const juce::String longId = juce::String::repeatedString ("midi-device-", 100000);
    juce::String manyPresets;
    // The framework's reader grows an attribute's text one character
    // reference at a time (each preset line holds three), which takes time
    // growing with the square of their number: tens of thousands of lines
    // already take seconds.
    const int presetCount = TestSupport::kSanitizerBuild ? 2000 : 10000;
    for (int i = 0; i < presetCount; ++i)
        manyPresets << "QQ==\t" << i << "\t" << (i % 64) << "\n";

    auto xml = xmlOf (stateB);
    xml->setAttribute ("mtcOutDev", longId);
    xml->setAttribute ("routingPresets", manyPresets);
    xml->setAttribute ("unknownExtra", longId);
    restore (p, blockOf (*xml));

    EXPECT_EQ (settingOf (p, "mtcOutDev"), longId);
    EXPECT_EQ (ProcessorTestAccess::routingPresetNames (p).size(), presetCount);
    EXPECT_EQ (ProcessorTestAccess::routingPresetMasks (p).back(), (uint64_t) presetCount - 1);
    EXPECT_EQ (settingOf (p, "unknownExtra"), longId) << "other root attributes are kept";
    expectGoodStateStillLoads();
}

TEST_F (StateBadInput, InvalidUtf8IsCarriedWithoutHarm)
{
    // Lone lead bytes, a cut sequence, a lone surrogate: none of them reads as ASCII.
    const std::string odd = "\xff\xfe\xe4\xb8 \xed\xa0\x80";
    restore (p, rawBlock ("<PARAMETERS mtcInDev=\"" + odd + "\" ltcInCh=\"3\" routingPresets=\"/+A=&#9;1&#9;2\">"
                          "<PARAM id=\"outputLevelDb\" value=\"-7\"/>text " + odd + "</PARAMETERS>"));
    EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (p), 3);
    EXPECT_FLOAT_EQ (p.readParam ("outputLevelDb"), -7.0f);
    ASSERT_EQ (ProcessorTestAccess::routingPresetNames (p).size(), 1);
    {
        const juce::ScopedLock sl (p.deviceLock);
        EXPECT_EQ (std::string (p.mtcInDev.toRawUTF8()), odd);
    }

    // Saved and restored again unchanged.
    const auto saved = save (p);
    Processor other;
    restore (other, saved);
    EXPECT_EQ (save (other), saved);

    // Character references beyond Unicode, or to the zero character, read safely.
    restore (p, rawBlock ("<PARAMETERS mtcOutDev=\"&#x7FFFFFFF;&#999999999999;&#0;&#x110000;\" ltcInCh=\"&#52;\"/>"));
    EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (p), 4);

    expectGoodStateStillLoads();
}

TEST (StateXmlCheck, AcceptsPlainMarkupAndRefusesTheRest)
{
    struct Case { const char* text; bool accepted; };
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS a=\"1\"><PARAM id=\"x\" value=\"2\"/></PARAMETERS>", true },
        { "  <PARAMETERS/>", true },
        { "<PARAMETERS a='&amp;&LT;&quot;&apos;&gt;&#10;&#x1F;'>t &amp; u<!-- c --><![CDATA[<<>>]]></ PARAMETERS>", true },
        { "<!-- lead --><PARAMETERS ><a\n b = \"1\" /></PARAMETERS>trailing <junk", true },
        { "<PARAMETERS a=\"</a></a></a>\"></PARAMETERS>", true },
        { "", false },
        { "   ", false },
        { "text", false },
        { "<PARAMETERS>", false },
        { "<PARAMETERS a=\"1></PARAMETERS>", false },
        { "<PARAMETERS a=1></PARAMETERS>", false },
        { "<PARAMETERS a></PARAMETERS>", false },
        { "<PARAMETERS \"a\"=\"1\"></PARAMETERS>", false },
        { "<PARAMETERS <a/>></PARAMETERS>", false },
        { "<PARAMETERS a=\"&unknown;\"/>", false },
        { "<PARAMETERS a=\"&#;\"/>", false },
        { "<PARAMETERS a=\"&#x123456789;\"/>", false },
        { "<PARAMETERS a=\"&#1234567890123;\"/>", false },
        { "<PARAMETERS a=\"&amp\"/>", false },
        { "<PARAMETERS>&bogus;</PARAMETERS>", false },
        { "<PARAMETERS><!-- open </PARAMETERS>", false },
        { "<PARAMETERS><![CDATA[ open </PARAMETERS>", false },
        { "<PARAMETERS></PARAMETERS", false },
        { "<?xml version=\"1.0\"?><?pi?><PARAMETERS/>", false },
        { "<PARAMETERS><?pi?></PARAMETERS>", false },
        { "<!DOCTYPE PARAMETERS><PARAMETERS/>", false },
        { "<PARAMETERS><!ELEMENT x></PARAMETERS>", false },
        { "\xef\xbb\xbf<PARAMETERS/>", false },
        { "<PARAMETERS a=\"\xe4\xb8\xad \xff \xed\xa0\x80\"/>", true },
        { "<PARAMETERS a=\"\xc0\xbc\"/>", false },
        { "<PARAMETERS a=\"\xe0\xbc\"/>", false },
        { "<PARAMETERS a=\"\xbc\"/>", false },
        { "<PARAMETERS a=\"\xc9\"/>", false },
        { "<\xe5\x8f\x82\xe6\x95\xb0/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Ltc::isPlainXmlWithinDepth (c.text, std::strlen (c.text), Ltc::kMaxStateXmlDepth), c.accepted)
            << c.text;

    // Depth counts nesting, not elements side by side.
    std::string wide = "<r>";
    for (int i = 0; i < 1000; ++i)
        wide += "<a><b/></a>";
    wide += "</r>";
    EXPECT_TRUE (Ltc::isPlainXmlWithinDepth (wide.data(), wide.size(), 3));
    EXPECT_FALSE (Ltc::isPlainXmlWithinDepth (wide.data(), wide.size(), 2));
    EXPECT_TRUE (Ltc::isPlainXmlWithinDepth (nested (5).data(), nested (5).size(), 6));
    EXPECT_FALSE (Ltc::isPlainXmlWithinDepth (nested (5).data(), nested (5).size(), 5));
}

// Every prefix of good markup, and markup-like noise, each in a buffer of
// exactly its size with no terminator: the check reads nothing beyond it.
TEST (StateXmlCheck, ReadsNoByteBeyondTheText)
{
    auto check = [] (const std::string& text)
    {
        std::vector<char> exact (text.begin(), text.end());
        return Ltc::isPlainXmlWithinDepth (exact.data(), exact.size(), Ltc::kMaxStateXmlDepth);
    };

    const std::string good = "<?xml version=\"1.0\"?><!-- c --><PARAMETERS a='&amp;&#10;&#x1F;'>t<![CDATA[x]]>"
                             "<PARAM id=\"x\" value=\"2\"/></PARAMETERS>";
    ASSERT_TRUE (check (good));
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE (check (good.substr (0, length))) << length;

    std::mt19937 rng (3);
    static const char xmlish[] = "<>/=\"'&;#xX!?-[]CDATA amp\t\xc0\xbc\xe4";
    for (int round = 0; round < 3000; ++round)
    {
        std::string text ((size_t) std::uniform_int_distribution<int> (0, 40) (rng), ' ');
        for (auto& c : text)
            c = xmlish[std::uniform_int_distribution<size_t> (0, sizeof (xmlish) - 2) (rng)];
        check (text);
        check ("<r " + text);
        check ("<r>" + text);
    }
}
