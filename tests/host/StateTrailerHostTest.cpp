// The framework's own trailer after our block in the component state (a zero
// word, its private data, the length of that data and the text
// "JUCEPrivateData") is read by the VST3 wrapper before our code sees the
// state. A project file can hold any bytes there: mutated trailers, thousands
// of them through one loaded instance, must neither crash the host nor change
// what our block restores, and the good state must still restore afterwards.
#include "host/HostState.h"
#include "host/PluginHost.h"

#include <cstring>
#include <limits>

namespace
{
    using namespace TestHost;

    constexpr int kIterations = 20000;
    constexpr juce::int64 kSeed = 0x7e55;
    const char* const kTrailerTag = "JUCEPrivateData";

    // Where the trailer's parts lie in a component state.
    struct TrailerLayout
    {
        size_t start = 0;     // first byte after our block
        size_t lengthAt = 0;  // the 64-bit length of the private data
        size_t size = 0;      // the whole component state
    };

    TrailerLayout layoutOf (const juce::MemoryBlock& component)
    {
        TrailerLayout t;
        t.start = ownBlockSize (component);
        t.size = component.getSize();
        t.lengthAt = t.size - std::strlen (kTrailerTag) - sizeof (juce::uint64);
        return t;
    }

    void writeLength (juce::MemoryBlock& component, size_t at, juce::uint64 value)
    {
        value = juce::ByteOrder::swapIfBigEndian (value);
        component.copyFrom (&value, (int) at, sizeof (value));
    }

    // One mutation of the trailer, chosen by the random generator: a random
    // length, a length near the edges of what fits, random bytes anywhere in
    // the trailer, or bytes cut out in front of the length.
    juce::MemoryBlock mutate (const juce::MemoryBlock& good, const TrailerLayout& t, juce::Random& random)
    {
        auto component = good;
        const auto before = (juce::int64) t.lengthAt;

        switch (random.nextInt (5))
        {
            case 0:
                writeLength (component, t.lengthAt, (juce::uint64) random.nextInt64());
                break;
            case 1:
                writeLength (component, t.lengthAt, (juce::uint64) (before - 8 + random.nextInt (65) - 32));
                break;
            case 2:
                writeLength (component, t.lengthAt, (juce::uint64) random.nextInt ((int) t.size * 2 + 1));
                break;
            case 3:
                for (int n = 1 + random.nextInt (4); --n >= 0;)
                    static_cast<char*> (component.getData())[t.start + (size_t) random.nextInt ((int) (t.size - t.start))]
                        = (char) random.nextInt (256);
                break;
            default:
            {
                const auto cut = 1 + random.nextInt ((int) (t.lengthAt - t.start));
                component.removeSection (t.lengthAt - (size_t) cut, (size_t) cut);
                break;
            }
        }

        return component;
    }

    // Our block followed by a well-formed trailer around the given private data.
    juce::MemoryBlock withPrivateData (const juce::MemoryBlock& component, const juce::MemoryBlock& privateData)
    {
        juce::MemoryBlock result (component.getData(), ownBlockSize (component));
        juce::MemoryOutputStream out (result, true);
        out.writeInt64 (0);
        out << privateData;
        out.writeInt64 ((juce::int64) privateData.getSize());
        out << kTrailerTag;
        out.flush();
        return result;
    }

    float valueOf (juce::AudioPluginInstance& plugin, const char* name)
    {
        auto* p = findParameter (plugin, name);
        return p != nullptr ? p->getValue() : -1.0f;
    }
}

TEST (HostedStateTrailer, MutatedTrailersNeverCrashAndTheGoodStateStillRestores)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    setParameterValue (*plugin, "Frame Rate", 1.0f);     // "30"
    setParameterValue (*plugin, "Output Level", 0.25f);  // -45 dB
    setParameterValue (*plugin, "Jam Sync", 1.0f);

    const auto good = saveOf (*plugin);
    const auto goodXml = ownXmlOf (good);
    ASSERT_NE (goodXml, nullptr);
    const auto component = componentStateOf (good);
    const auto layout = layoutOf (component);
    ASSERT_GT (layout.start, 9u);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (component.getData()) + layout.size - std::strlen (kTrailerTag),
                            kTrailerTag, std::strlen (kTrailerTag)), 0) << "the framework's trailer closes the component state";

    juce::Random random (kSeed);
    int changed = 0;

    for (int i = 0; i < kIterations; ++i)
    {
        const auto hostState = withComponentState (good, mutate (component, layout, random));
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

        // Our block is untouched: it restores the same values or is ignored.
        changed += valueOf (*plugin, "Output Level") != 0.25f ? 1 : 0;
    }

    EXPECT_EQ (changed, 0) << "of " << kIterations << " mutated trailers";

    // Other values set by the host, then the good state once more.
    setParameterValue (*plugin, "Frame Rate", 0.0f);
    setParameterValue (*plugin, "Output Level", 0.75f);
    setParameterValue (*plugin, "Jam Sync", 0.0f);
    plugin->setStateInformation (good.getData(), (int) good.getSize());

    EXPECT_EQ (ownXmlOf (saveOf (*plugin))->toString(), goodXml->toString());
    EXPECT_EQ (valueOf (*plugin, "Frame Rate"), 1.0f);
    EXPECT_EQ (valueOf (*plugin, "Output Level"), 0.25f);
    EXPECT_EQ (valueOf (*plugin, "Jam Sync"), 1.0f);
}

// The private data inside a well-formed trailer is read by the framework's
// binary tree reader, which trusts the counts it finds there. Blocks no
// wrapper writes are ignored; the bypass that one does write still restores.
TEST (HostedStateTrailer, CraftedPrivateDataIsIgnoredAndTheBypassStillRestores)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    setParameterValue (*plugin, "Output Level", 0.25f);
    setParameterValue (*plugin, "Bypass", 1.0f);
    const auto bypassed = saveOf (*plugin);
    setParameterValue (*plugin, "Bypass", 0.0f);
    const auto good = saveOf (*plugin);
    const auto component = componentStateOf (good);

    // A tree "JUCEPrivateData" with one property "Bypass", whose value is...
    const auto tree = [] (std::initializer_list<juce::uint8> value, int repeats = 1, bool oneProperty = true)
    {
        juce::MemoryOutputStream out;
        out << "JUCEPrivateData";
        out.writeByte (0);
        out.writeCompressedInt (oneProperty ? 1 : std::numeric_limits<int>::max());
        if (oneProperty)
        {
            out << "Bypass";
            out.writeByte (0);
        }
        for (int i = 0; i < repeats; ++i)
            for (auto byte : value)
                out.writeByte ((char) byte);
        return out.getMemoryBlock();
    };

    struct Case { const char* what; juce::MemoryBlock privateData; };
    const Case cases[] = {
        // ...an array that says it holds a billion values,
        { "an array of 2^30 values", tree ({ 0x01, 0x06, 0x07, 0x04, 0x00, 0x00, 0x00, 0x40 }) },
        // ...arrays nested 200 000 deep,
        { "arrays nested 200 000 deep", tree ({ 0x01, 0x01, 0x07, 0x01, 0x01 }, 200000) },
        // ...or no property at all but a count of 2^31 - 1 of them.
        { "2^31 - 1 properties", tree ({}, 1, false) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto hostState = withComponentState (good, withPrivateData (component, c.privateData));
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_EQ (valueOf (*plugin, "Output Level"), 0.25f);
        EXPECT_EQ (valueOf (*plugin, "Bypass"), 0.0f);
    }

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (bypassed.getData(), (int) bypassed.getSize());
    EXPECT_EQ (valueOf (*second, "Bypass"), 1.0f);
    second->setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (valueOf (*second, "Bypass"), 0.0f);
}
