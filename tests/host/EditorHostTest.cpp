// The loaded bundle's editor, opened and closed as a host does.

#include "host/PluginHost.h"
#include "host/QuietHome.h"
#include "support/MessageLoop.h"

using TestHost::QuietHome;

TEST (HostedEditor, OpensAt560By708AndClosesCleanly)
{
    const QuietHome home;
    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 560);
        EXPECT_EQ (editor->getHeight(), 708);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        editor.reset();
    }

    plugin.reset();
}

// Outside the standalone application the editor turns a stored "OSC" jam
// source into "LTC" as it opens; the host must hear of it as of any other
// edit. The host builds the editor before it shows it (here it never shows
// it), so this write is made before the host's view of the editor exists.
TEST (HostedEditor, AStoredOscJamSourceReachesTheHostAsLtcWhenTheEditorOpens)
{
    const QuietHome home;
    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* source = TestHost::findParameter (*plugin, "Jam Sync Source");
    ASSERT_NE (source, nullptr);
    TestHost::setParameterValue (*plugin, "Jam Sync Source", 1.0f);
    ASSERT_EQ (source->getText (source->getValue(), 64), "OSC");

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (TestSupport::pumpUntil ([source] { return source->getValue() == 0.0f; }, 3000))
        << "the host still reads " << source->getText (source->getValue(), 64);
    EXPECT_EQ (source->getText (source->getValue(), 64), "LTC");

    editor.reset();
    plugin.reset();
}
