#include "host/PluginHost.h"

#include <dlfcn.h>

#include <cstdlib>

// The host resizes the plug-in's window through the plug-in's own size check:
// whatever size it asks for, it gets one in 560 x 708 ... 1120 x 1416 at the
// ratio 560:708. The host's window asks only once it is on a screen, so the
// check runs in a child process under a virtual display.

namespace
{
    constexpr const char* kChildVariable = "TCT_EDITOR_RESIZE_CHILD";

    // Xlib's default error handler ends the process at the first harmless
    // error; hosts install their own (Xvfb has no window manager, so some of
    // the atoms the framework asks for do not exist).
    void ignoreXErrors()
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
        {
            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);

            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
        }
    }

    void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
}

TEST (HostedEditorResize, RequestedSizesAreConstrained)
{
    if (std::getenv (kChildVariable) == nullptr)
        GTEST_SKIP() << "runs inside HostedEditorResize.UnderAVirtualDisplay";

    ignoreXErrors();
    auto plugin = TestHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 708);

    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (200);

    const juce::Rectangle<int> requests[] = { { 800, 800 }, { 100, 100 }, { 5000, 5000 }, { 1120, 708 }, { 700, 885 } };

    for (const auto& request : requests)
    {
        editor->setSize (request.getWidth(), request.getHeight());
        pump (50);

        const auto w = editor->getWidth(), h = editor->getHeight();
        SCOPED_TRACE (request.toString() + " -> " + juce::String (w) + " x " + juce::String (h));
        EXPECT_GE (w, 560);
        EXPECT_LE (w, 1120);
        EXPECT_GE (h, 708);
        EXPECT_LE (h, 1416);
        EXPECT_LE (std::abs (w * 708 - h * 560), 708) << "within a pixel of 560:708";
    }

    editor.reset();
    pump (50);
}

TEST (HostedEditorResize, UnderAVirtualDisplay)
{
    if (std::getenv (kChildVariable) != nullptr)
        GTEST_SKIP();

    const juce::File xvfbRun ("/usr/bin/xvfb-run");

    if (! xvfbRun.existsAsFile())
        GTEST_SKIP() << "xvfb-run is not installed";

    // A process of its own, so that its X display never meets this one's.
    setenv (kChildVariable, "1", 1);
    juce::ChildProcess run;
    const auto started = run.start (juce::StringArray { xvfbRun.getFullPathName(), "-a",
                                                        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                        "--gtest_filter=HostedEditorResize.RequestedSizesAreConstrained" });
    unsetenv (kChildVariable);
    ASSERT_TRUE (started);

    const bool finished = run.waitForProcessToFinish (120000);

    if (! finished)
        run.kill();

    const auto output = run.readAllProcessOutput();
    ASSERT_TRUE (finished) << output;
    EXPECT_EQ (run.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
