// The loaded bundle's editor on a virtual X display (CTest runs this test
// under xvfb-run): clicked as a user clicks it, its time-display and settings
// buttons open one window each, and closing the editor closes both.

#include "HostDisplay.h"
#include "PluginHost.h"
#include "QuietHome.h"
#include "support/MessageLoop.h"
#include "support/VirtualDisplay.h"

namespace
{
    using TestHost::QuietHome;

    int count (const juce::StringArray& titles, const juce::String& title)
    {
        int n = 0;
        for (const auto& t : titles)
            n += t == title ? 1 : 0;
        return n;
    }
}

TEST (HostedWindows, TheEditorOpensBothWindowsAndClosesThemWhenItGoes)
{
    ASSERT_TRUE (HostDisplay::available()) << "needs an X display with XTEST: CTest runs this under xvfb-run";
    TestSupport::ignoreXErrors();
    const QuietHome home;

    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // The plug-in opens Chinese: its windows' titles.
    const auto timeTitle = juce::String::fromUTF8 ("时间显示");
    const auto settingsTitle = juce::String::fromUTF8 ("设置");

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    ASSERT_TRUE (TestSupport::pumpUntil ([&editor] { return editor->getWidth() == 560 && editor->getHeight() == 708; }))
        << editor->getWidth() << " x " << editor->getHeight();
    TestSupport::pumpFor (500);

    // The header's buttons at the editor's design size: "⚙" (388, 12, 48, 46)
    // and "⧉" (444, 12, 48, 46). Each is clicked twice: one window each.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (HostDisplay::clickUntil (444 + 24, 12 + 23, [&] { return count (HostDisplay::visibleWindowTitles(), timeTitle) > 0; }))
            << HostDisplay::visibleWindowTitles().joinIntoString (" | ");

        ASSERT_TRUE (HostDisplay::clickUntil (388 + 24, 12 + 23, [&] { return count (HostDisplay::visibleWindowTitles(), settingsTitle) > 0; }))
            << HostDisplay::visibleWindowTitles().joinIntoString (" | ");
    }

    TestSupport::pumpFor (300);
    const auto titles = HostDisplay::visibleWindowTitles();
    EXPECT_EQ (count (titles, timeTitle), 1) << titles.joinIntoString (" | ");
    EXPECT_EQ (count (titles, settingsTitle), 1) << titles.joinIntoString (" | ");

    // The host closes the editor: both windows go with it.
    editor.reset();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] {
        const auto now = HostDisplay::visibleWindowTitles();
        return count (now, timeTitle) == 0 && count (now, settingsTitle) == 0;
    })) << HostDisplay::visibleWindowTitles().joinIntoString (" | ");

    plugin.reset();
    TestSupport::flushMessages();
}
