// The saved state through the framework's VST3 state stream: the host keeps
// the component state (our block followed by the framework's own data).
// Settings that are not parameters reach a hosted instance only through a
// restore, so the test crafts one inside the component state.
#include "host/HostState.h"
#include "host/PluginHost.h"

namespace
{
    using namespace TestHost;

    const char* const kPresets = "5Li75pe26ZKf\t-9223372036854775805\t5\nU3RhZ2UgQg==\t12\t63";
}

TEST (HostedState, SettingsAndParametersRestoreIntoANewInstanceIdentically)
{
    auto first = TestHost::loadPlugin();
    ASSERT_NE (first, nullptr);
    TestHost::setParameterValue (*first, "Frame Rate", 1.0f);          // "30"
    TestHost::setParameterValue (*first, "Start Hour", 10.0f / 23.0f);
    TestHost::setParameterValue (*first, "Output Level", 0.25f);       // -45 dB
    TestHost::setParameterValue (*first, "Language", 0.0f);
    TestHost::setParameterValue (*first, "MTC Frame Rate", 0.8f);      // "29.97 NDF"
    TestHost::setParameterValue (*first, "Size LTC Time", 0.6f);

    // Put the five settings into the component state and hand it back.
    const auto hostState = saveOf (*first);
    const auto component = componentStateOf (hostState);
    const auto ownSize = ownBlockSize (component);
    ASSERT_GT (ownSize, 9u);
    ASSERT_LE (ownSize, component.getSize());

    auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) ownSize);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    xml->setAttribute ("mtcInDev", "test-midi-in-7");
    xml->setAttribute ("mtcOutDev", "test-midi-out-9");
    xml->setAttribute ("ltcOutMask", "-9223372036854775805");
    xml->setAttribute ("ltcInCh", "21");
    xml->setAttribute ("routingPresets", juce::String::fromUTF8 (kPresets));

    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*xml, crafted);
    crafted.append (static_cast<const char*> (component.getData()) + ownSize, component.getSize() - ownSize);
    const auto craftedHostState = withComponentState (hostState, crafted);
    first->setStateInformation (craftedHostState.getData(), (int) craftedHostState.getSize());

    // The first instance took the settings and saves them again.
    const auto savedFirst = saveOf (*first);
    const auto firstXml = ownXmlOf (savedFirst);
    ASSERT_NE (firstXml, nullptr);
    EXPECT_EQ (firstXml->getStringAttribute ("mtcInDev"), "test-midi-in-7");
    EXPECT_EQ (firstXml->getStringAttribute ("mtcOutDev"), "test-midi-out-9");
    EXPECT_EQ (firstXml->getStringAttribute ("ltcOutMask"), "-9223372036854775805");
    EXPECT_EQ (firstXml->getStringAttribute ("ltcInCh"), "21");
    EXPECT_EQ (firstXml->getStringAttribute ("routingPresets"), juce::String::fromUTF8 (kPresets));

    // A new instance restored from that state saves exactly the same.
    auto second = TestHost::loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (savedFirst.getData(), (int) savedFirst.getSize());
    const auto secondXml = ownXmlOf (saveOf (*second));
    ASSERT_NE (secondXml, nullptr);
    EXPECT_EQ (secondXml->toString(), firstXml->toString());

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue())
            << first->getParameters()[i]->getName (64);
    EXPECT_NEAR (TestHost::findParameter (*second, "Output Level")->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (TestHost::findParameter (*second, "MTC Frame Rate")->getValue(), 0.8f, 1.0e-6f);
}

TEST (HostedState, AnUnreadableComponentStateChangesNothing)
{
    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    TestHost::setParameterValue (*plugin, "Output Level", 0.5f);
    const auto before = saveOf (*plugin);
    const auto component = componentStateOf (before);

    // A deep document, then random bytes, where our block belongs.
    std::string deep = "<PARAMETERS>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    juce::MemoryBlock bad;
    {
        juce::MemoryOutputStream out (bad, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) deep.size());
        out.write (deep.data(), deep.size());
        out.writeByte (0);
    }

    juce::Random random (11);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    for (const auto* block : { &bad, &noise })
    {
        const auto badHostState = withComponentState (before, *block);
        plugin->setStateInformation (badHostState.getData(), (int) badHostState.getSize());
        EXPECT_EQ (ownXmlOf (saveOf (*plugin))->toString(), ownXmlOf (before)->toString());
        EXPECT_NEAR (TestHost::findParameter (*plugin, "Output Level")->getValue(), 0.5f, 1.0e-6f);
    }
    EXPECT_GT (component.getSize(), 0u);
}
