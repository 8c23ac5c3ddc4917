#pragma once

// Tests that need a real window (keyboard focus, the tooltip window's tips)
// run in a child process of the test program under xvfb-run, so that its X
// display never meets the parent's headless run.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

namespace TestSupport
{

// The environment variable that marks the child run.
inline constexpr const char* onScreenChildVariable = "TCT_ON_SCREEN_CHILD";

inline bool isOnScreenChild() { return std::getenv (onScreenChildVariable) != nullptr; }

// Hosts and framework applications install an X error handler; a bare test
// process keeps Xlib's default one, which ends the process at the first
// harmless error (Xvfb runs no window manager, so some atoms the framework
// uses do not exist there).
inline void ignoreXErrors()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
    }
}

// Runs the tests matching the filter in a child of this program under
// xvfb-run and expects them to pass without a framework assertion.
inline void runOnVirtualDisplay (const juce::String& filter, int timeoutMs = 180000)
{
    const juce::File xvfbRun ("/usr/bin/xvfb-run");

    // The set-up script installs it: a missing one is a broken machine, not a reason to skip.
    ASSERT_TRUE (xvfbRun.existsAsFile()) << "xvfb-run is not installed (package xvfb)";

    setenv (onScreenChildVariable, "1", 1);
    juce::ChildProcess run;
    const bool started = run.start (juce::StringArray { xvfbRun.getFullPathName(), "-a",
                                                        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                        "--gtest_filter=" + filter });
    unsetenv (onScreenChildVariable);
    ASSERT_TRUE (started);

    const bool finished = run.waitForProcessToFinish (timeoutMs);

    if (! finished)
        run.kill();

    const auto output = run.readAllProcessOutput();
    ASSERT_TRUE (finished) << output;
    EXPECT_EQ (run.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ]")) << output;
    EXPECT_FALSE (output.contains ("[  SKIPPED ]")) << output;
    EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << output;
}

} // namespace TestSupport
