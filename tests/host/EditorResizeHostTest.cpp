#include "host/PluginHost.h"

#include "support/MessageLoop.h"
#include "support/VirtualDisplay.h"

// The host resizes the plug-in's window through the plug-in's own size check:
// whatever size it asks for, it gets one in 560 x 708 ... 1120 x 1416 at the
// ratio 560:708. The host's window asks only once it is on a screen, so the
// check runs in a child process under a virtual display.

TEST (HostedEditorResize, RequestedSizesAreConstrained)
{
    if (! TestSupport::isOnScreenChild())
        GTEST_SKIP() << "runs inside HostedEditorResize.UnderAVirtualDisplay";

    TestSupport::ignoreXErrors();
    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 708);

    editor->addToDesktop (0);
    editor->setVisible (true);
    TestSupport::pumpFor (200);

    const juce::Rectangle<int> requests[] = { { 800, 800 }, { 100, 100 }, { 5000, 5000 }, { 1120, 708 }, { 700, 885 } };

    for (const auto& request : requests)
    {
        editor->setSize (request.getWidth(), request.getHeight());
        TestSupport::pumpFor (50);

        const auto w = editor->getWidth(), h = editor->getHeight();
        SCOPED_TRACE (request.toString() + " -> " + juce::String (w) + " x " + juce::String (h));
        EXPECT_GE (w, 560);
        EXPECT_LE (w, 1120);
        EXPECT_GE (h, 708);
        EXPECT_LE (h, 1416);
        EXPECT_LE (std::abs (w * 708 - h * 560), 708) << "within a pixel of 560:708";
    }

    editor.reset();
    TestSupport::pumpFor (50);
}

TEST (HostedEditorResize, UnderAVirtualDisplay)
{
    if (TestSupport::isOnScreenChild())
        GTEST_SKIP();

    TestSupport::runOnVirtualDisplay ("HostedEditorResize.RequestedSizesAreConstrained", 120000);
}
