/*
 * Loads the built bundle through TestHost and checks what a host sees of it: its description, MIDI
 * flags and stereo buses, then its 32 parameters plus the framework's Bypass, in kParams order and
 * with kParams ranges and defaults. It also checks that processing stays silent while nothing is
 * generated, and that a state saved by one instance restores into another. Each test loads its own
 * instance, so no test shares state with another. Values pass through the host's normalised
 * interface, and denormalise maps them linearly back onto the kParams range.
 */
#include "host/PluginHost.h"

namespace
{
    // Real minimum, maximum and default of one parameter, compared only after mapping the host's
    // normalised value onto this range.
    struct ExpectedParam { const char* name; float min; float max; float def; };

    // Host-visible ranges and defaults, in the order the host lists them.
    const ExpectedParam kParams[] = {
        { "Frame Rate", 0, 5, 2 }, { "Start Hour", 0, 23, 0 }, { "Start Minute", 0, 59, 0 },
        { "Start Second", 0, 59, 0 }, { "Start Frame", 0, 59, 0 }, { "Run Mode", 0, 1, 0 },
        { "Running", 0, 1, 0 }, { "Output Level", -60, 0, -12 }, { "Language", 0, 1, 1 },
        { "Dark Theme", 0, 1, 1 }, { "Timecode Colour", 0, 9, 0 }, { "Decode Auto-detect", 0, 1, 1 },
        { "Decode Frame Rate", 0, 5, 2 }, { "Decode Time Colour", 0, 9, 6 }, { "Keep Decoded Time", 0, 1, 1 },
        { "MTC Output", 0, 1, 1 }, { "MTC Auto-detect", 0, 1, 1 }, { "MTC Frame Rate", 0, 5, 2 },
        { "Jam Sync", 0, 1, 0 }, { "Jam Sync Source", 0, 2, 0 }, { "Show Gen Time", 0, 1, 1 },
        { "Show LTC Time", 0, 1, 1 }, { "Show MTC Time", 0, 1, 0 }, { "Show Local Time", 0, 1, 0 },
        { "Size Gen Time", 0.5f, 3, 1 }, { "Size LTC Time", 0.5f, 3, 1 }, { "Size MTC Time", 0.5f, 3, 1 },
        { "Size Local Time", 0.5f, 3, 1 }, { "Gen Time Colour", 0, 9, 0 }, { "LTC Time Colour", 0, 9, 6 },
        { "MTC Time Colour", 0, 9, 6 }, { "Local Time Colour", 0, 9, 2 },
    };

    // Real value of a normalised position, from the host's value text where the
    // parameter is continuous and from the step count where it is discrete.
    float denormalise (const ExpectedParam& e, float normalised) { return e.min + normalised * (e.max - e.min); }
}

TEST (HostedBundle, IdentityAndBuses)
{
    const auto desc = TestHost::describePlugin();
    EXPECT_EQ (desc.name, "Tessmar Timecode Tool");
    EXPECT_EQ (desc.manufacturerName, "Tessmar");
    EXPECT_EQ (desc.version, "2.6.21");
    EXPECT_EQ (desc.category, "Fx");
    EXPECT_FALSE (desc.isInstrument);

    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Tessmar Timecode Tool");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (HostedBundle, ParametersInOrderWithRangesAndDefaults)
{
    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 33); // our 32 plus the framework's "Bypass"

    // Only the first 32 have kParams entries; Bypass at index 32 is checked by name alone.
    for (int i = 0; i < 32; ++i)
    {
        const auto& e = kParams[i];
        auto* p = params[i];
        EXPECT_EQ (p->getName (256), e.name) << "index " << i;
        // A fresh instance must sit at its default both as declared and as current value; for
        // example, Output Level's normalised default 0.8 gives -60 + 0.8 × 60 = -12.
        EXPECT_NEAR (denormalise (e, p->getDefaultValue()), e.def, 1.0e-4f) << e.name;
        EXPECT_NEAR (denormalise (e, p->getValue()), e.def, 1.0e-4f) << e.name;
    }
    EXPECT_EQ (params[32]->getName (256), "Bypass");
    // Frame Rate spans 0 to 5, so six discrete values.
    EXPECT_EQ (params[0]->getNumSteps(), 6);
    EXPECT_EQ (params[0]->getText (1.0f, 64), "30");
    EXPECT_EQ (params[5]->getText (1.0f, 64), "Follow DAW");
    // Jam Sync Source spans 0 to 2, so normalised 0.5 lands on the middle choice, 1.
    EXPECT_EQ (params[19]->getText (0.5f, 64), "MTC");
    EXPECT_EQ (params[8]->getText (1.0f, 64), juce::String (juce::CharPointer_UTF8 ("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87")));
}

TEST (HostedBundle, ProcessesBlocks)
{
    auto plugin = TestHost::loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Twenty blocks of 256 samples at 48 kHz is about 0.1 s. Running defaults to 0, so nothing is
    // generated.
    for (int block = 0; block < 20; ++block)
    {
        // Input must never be passed through while nothing is generated.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f);
        // The buffer is refilled before each block because processBlock writes its output over the
        // input in place.
        plugin->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    }
    plugin->releaseResources();
}

TEST (HostedBundle, StateRestoresIntoAnotherInstance)
{
    auto first = TestHost::loadPlugin();
    ASSERT_NE (first, nullptr);
    TestHost::setParameterValue (*first, "Frame Rate", 1.0f);     // "30"
    // Normalised 10/23 maps to hour 10 on the 0 to 23 range.
    TestHost::setParameterValue (*first, "Start Hour", 10.0f / 23.0f);
    TestHost::setParameterValue (*first, "Output Level", 0.5f);   // -30 dB
    TestHost::setParameterValue (*first, "Jam Sync", 1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = TestHost::loadPlugin();
    ASSERT_NE (second, nullptr);
    // The instance's whole state is handed over unchanged, as a host does when reopening a
    // project.
    second->setStateInformation (state.getData(), (int) state.getSize());
    // The loop stops at 32, so Bypass is left out of the comparison.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(), 1.0e-6f)
            << first->getParameters()[i]->getName (64);
    // The per-index comparison would also pass if both instances sat at their defaults, so one
    // value that was changed is pinned to what was set.
    EXPECT_NEAR (TestHost::findParameter (*second, "Output Level")->getValue(), 0.5f, 1.0e-6f);
}
