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
