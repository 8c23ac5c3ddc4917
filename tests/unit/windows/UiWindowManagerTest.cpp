// The time display and the settings window under a real window manager.
// CTest runs this suite through tests/support/run-under-window-manager.sh,
// once under openbox and once under fluxbox; without a manager it fails.

#include "support/EditorTestAccess.h"
#include "support/UiTestSupport.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManagerProbe.h"
#include "ui/SettingsWindow.h"
#include "ui/TimeDisplayWindow.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int openings = 10;

    template <typename Window>
    Window* findWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<Window*> (desktop.getComponent (i)))
                return w;
        return nullptr;
    }

    juce::String describe (juce::Rectangle<int> r) { return juce::String (r.getWidth()) + " x " + juce::String (r.getHeight()) + " at " + r.getPosition().toString(); }

    class UiUnderWindowManager : public TestSupport::UiFixture
    {
    protected:
        // How long a window manager may take to settle a window's size.
        static constexpr int kSettleMs = 5000;

        void SetUp() override
        {
            TestSupport::ignoreXErrors();
            ASSERT_TRUE (probe.isConnected()) << "no X display";
            wmName = probe.windowManagerName();
            ASSERT_TRUE (wmName.isNotEmpty()) << "no window manager runs: start this suite through tests/support/run-under-window-manager.sh";

            UiFixture::SetUp();
            editor = openEditor();
            access = std::make_unique<EditorTestAccess> (*editor);
        }

        void TearDown() override
        {
            access.reset();
            editor.reset();
            UiFixture::TearDown();
        }

        // Clicks the button and waits until the manager has framed the window it opens.
        template <typename Window>
        Window* open (juce::Button& button)
        {
            button.triggerClick();
            Window* window = nullptr;
            TestSupport::pumpUntil ([&] { return (window = findWindow<Window>()) != nullptr; }, 5000);

            if (window == nullptr || ! TestSupport::waitUntilManaged (probe, *window))
            {
                ADD_FAILURE() << "the window was not shown and framed";
                return nullptr;
            }

            return window;
        }

        // Waits for the client area to take the size (managers may take a
        // moment, and a loaded machine several: a wrong size never comes right).
        bool reaches (juce::Component& window, int width, int height, int timeoutMs = kSettleMs)
        {
            return TestSupport::pumpUntil ([&] { return probe.client (window).bounds.getWidth() == width
                                                      && probe.client (window).bounds.getHeight() == height; }, timeoutMs);
        }

        static void close (juce::DocumentWindow* window)
        {
            window->closeButtonPressed();
            TestSupport::flushMessages();
        }

        bool isCentred (juce::Rectangle<int> bounds)
        {
            const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
            // Managers may shift a window by its frame's width or title bar.
            return bounds.getCentre().getDistanceFrom (screen.getCentre()) <= 40;
        }

        TestSupport::WindowManagerProbe probe;
        juce::String wmName;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<EditorTestAccess> access;
    };
}

TEST_F (UiUnderWindowManager, EachWindowOpensAtItsSizeInTheMiddleEveryTime)
{
    int timeRight = 0, settingsRight = 0;
    juce::StringArray wrong;

    for (int i = 0; i < openings; ++i)
    {
        auto* time = open<TimeDisplayWindow> (access->timeDisplayButton());
        ASSERT_NE (time, nullptr);
        const bool sized = reaches (*time, 640, 400);
        const auto client = probe.client (*time).bounds;

        if (sized && isCentred (client) && time->getContentComponent()->getBounds() == juce::Rectangle<int> (640, 400))
            ++timeRight;
        else
            wrong.add ("time display " + describe (client) + ", content " + describe (time->getContentComponent()->getBounds()));

        close (time);

        auto* settings = open<SettingsWindow> (access->settingsButton());
        ASSERT_NE (settings, nullptr);
        const bool settingsSized = reaches (*settings, 620, 272);
        const auto settingsClient = probe.client (*settings).bounds;
        auto* viewport = dynamic_cast<juce::Viewport*> (settings->getContentComponent());
        ASSERT_NE (viewport, nullptr);

        if (settingsSized && isCentred (settingsClient) && viewport->getBounds() == juce::Rectangle<int> (620, 272)
            && ! viewport->getVerticalScrollBar().isVisible())
            ++settingsRight;
        else
            wrong.add ("settings " + describe (settingsClient) + ", content " + describe (viewport->getBounds()));

        close (settings);
    }

    EXPECT_EQ (timeRight, openings) << wmName << ": " << wrong.joinIntoString ("; ");
    EXPECT_EQ (settingsRight, openings) << wmName << ": " << wrong.joinIntoString ("; ");
}

TEST_F (UiUnderWindowManager, SizeLimitsHoldAgainstResizeRequests)
{
    auto* time = open<TimeDisplayWindow> (access->timeDisplayButton());
    auto* settings = open<SettingsWindow> (access->settingsButton());
    ASSERT_TRUE (time != nullptr && settings != nullptr);
    ASSERT_TRUE (reaches (*time, 640, 400));
    ASSERT_TRUE (reaches (*settings, 620, 272));
    auto* viewport = dynamic_cast<juce::Viewport*> (settings->getContentComponent());
    ASSERT_NE (viewport, nullptr);

    // The time display ends no smaller than 360 x 240, its content with it.
    // (openbox refuses what is smaller; fluxbox grants it, and the window
    // resizes itself back.)
    probe.requestSize (*time, 300, 200);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return probe.client (*time).bounds.getWidth() == 360 && probe.client (*time).bounds.getHeight() == 240
                                                   && time->getContentComponent()->getBounds() == juce::Rectangle<int> (360, 240); }, kSettleMs))
        << wmName << ": " << describe (probe.client (*time).bounds) << ", content " << describe (time->getContentComponent()->getBounds());

    // The settings window ends at its own size. The manager handles requests
    // in order: once the time display's later one is done, these are too.
    probe.requestSize (*settings, 900, 600);
    probe.requestSize (*settings, 300, 150);
    probe.requestSize (*time, 500, 300);
    ASSERT_TRUE (reaches (*time, 500, 300)) << describe (probe.client (*time).bounds);

    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return probe.client (*settings).bounds.getWidth() == 620 && probe.client (*settings).bounds.getHeight() == 272
                                                   && viewport->getBounds() == juce::Rectangle<int> (620, 272); }, kSettleMs))
        << wmName << ": " << describe (probe.client (*settings).bounds) << ", content " << describe (viewport->getBounds());
    EXPECT_FALSE (viewport->getVerticalScrollBar().isVisible());

    close (settings);
    close (time);
}
