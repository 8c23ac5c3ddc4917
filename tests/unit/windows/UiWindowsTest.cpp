// The time display and the settings window as real desktop windows, opened
// from a real editor on a virtual X display with no window manager (CTest runs
// this program under xvfb-run).

#include "support/EditorTestAccess.h"
#include "support/UiTestAccess.h"
#include "support/UiTestSupport.h"
#include "support/VirtualDisplay.h"
#include "ui/SettingsContent.h"
#include "ui/SettingsWindow.h"
#include "ui/TimeDisplayContent.h"
#include "ui/TimeDisplayWindow.h"

#include <gtest/gtest.h>

namespace
{
    namespace Ids = Ltc::ParamIds;

    // Collects every desktop component of the given window type, in the desktop's index order. The
    // tests use it both to find a window just opened and to prove that no second copy exists.
    template <typename Window>
    std::vector<Window*> openWindows()
    {
        std::vector<Window*> found;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<Window*> (desktop.getComponent (i)))
                found.push_back (w);
        return found;
    }

    // In front with the keyboard focus, as the X server has it. (Without a
    // window manager nothing restacks the windows, and the framework's own
    // order of its desktop windows follows their map and configure events,
    // which it may handle only after a later request.)
    bool isFrontmost (juce::Component* window)
    {
        // A window that has no peer yet is not on screen, so it counts as not in front.
        auto* peer = window->getPeer();
        return peer != nullptr && peer->isFocused();
    }

    SettingsContent* contentOf (SettingsWindow& window)
    {
        // The settings window's content is a viewport around a SettingsContent. If either cast
        // fails, this gives null instead of asserting, so callers check it before use.
        auto* viewport = dynamic_cast<juce::Viewport*> (window.getContentComponent());
        return viewport != nullptr ? dynamic_cast<SettingsContent*> (viewport->getViewedComponent()) : nullptr;
    }

    class UiWindows : public TestSupport::UiFixture
    {
    protected:
        void SetUp() override
        {
            TestSupport::ignoreXErrors();
            UiFixture::SetUp();
            // Each test gets a freshly opened editor. The accessor refers to it, so TearDown
            // releases them in the reverse order.
            editor = openEditor();
            access = std::make_unique<EditorTestAccess> (*editor);
        }

        void TearDown() override
        {
            // After the editor is destroyed, every window it opened must already be gone; these
            // checks run before the fixture shuts down.
            access.reset();
            editor.reset();
            EXPECT_TRUE (openWindows<TimeDisplayWindow>().empty());
            EXPECT_TRUE (openWindows<SettingsWindow>().empty());
            UiFixture::TearDown();
        }

        // Clicks a button as the user does and waits for the window it opens.
        template <typename Window>
        Window* click (juce::Button& button)
        {
            button.triggerClick();
            // Waits up to 5 seconds for a window of this type that also holds the focus. The
            // wait's result is ignored: a timeout shows up in the count check below or in the
            // caller's own checks.
            TestSupport::pumpUntil ([] { auto w = openWindows<Window>(); return ! w.empty() && isFrontmost (w.front()); }, 5000);
            auto windows = openWindows<Window>();
            // Exactly one window of the type must exist, so a second copy made by a repeated
            // request fails here.
            EXPECT_EQ (windows.size(), 1u);
            return windows.empty() ? nullptr : windows.front();
        }

        void doubleClickGeneratedTime()
        {
            auto& label = access->timecodeLabel();
            // Builds a two-click mouse event on the timecode label at (10, 10) and hands it
            // straight to the editor's double-click handler. The editor thus sees a double click
            // on that label without any real pointer.
            const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &label, &label, juce::Time::getCurrentTime(), { 10.0f, 10.0f },
                                      juce::Time::getCurrentTime(), 2, false);
            editor->mouseDoubleClick (e);
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<EditorTestAccess> access;
    };
}

TEST_F (UiWindows, TimeDisplayOpensOnceAndComesToTheFrontOnEveryRequest)
{
    // The editor starts in Chinese, so the title is the Chinese caption. The content is the
    // display's own component at 640 x 400.
    auto* time = click<TimeDisplayWindow> (access->timeDisplayButton());
    ASSERT_NE (time, nullptr);
    EXPECT_TRUE (time->isVisible());
    EXPECT_EQ (time->getName(), juce::String::fromUTF8 ("时间显示"));
    ASSERT_NE (time->getContentComponent(), nullptr);
    EXPECT_EQ (time->getContentComponent()->getLocalBounds(), juce::Rectangle<int> (0, 0, 640, 400));
    EXPECT_NE (dynamic_cast<TimeDisplayContent*> (time->getContentComponent()), nullptr);

    // Resizable, only within 360 x 240 ... 4000 x 4000.
    EXPECT_TRUE (time->isResizable());
    auto* limits = time->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 360);
    EXPECT_EQ (limits->getMinimumHeight(), 240);
    EXPECT_EQ (limits->getMaximumWidth(), 4000);
    EXPECT_EQ (limits->getMaximumHeight(), 4000);
    // A 100 x 100 request made through the constrainer is clamped to the minimum of 360 x 240.
    time->setBoundsConstrained ({ 100, 100, 100, 100 });
    EXPECT_EQ (time->getWidth(), 360);
    EXPECT_EQ (time->getHeight(), 240);

    // The settings window goes in front; each way of asking again brings the
    // one time display back, and makes no second one.
    const std::function<void()> requests[] = {
        [this] { access->timeDisplayButton().triggerClick(); },
        [this] { doubleClickGeneratedTime(); },
    };

    // For each request, the settings window is opened or raised first, taking the focus. Then the
    // request is made and the test waits for the time display to get the focus back. The vector
    // comparison proves it is still the same single window.
    for (const auto& request : requests)
    {
        ASSERT_NE (click<SettingsWindow> (access->settingsButton()), nullptr);
        ASSERT_FALSE (isFrontmost (time));
        request();
        EXPECT_TRUE (TestSupport::pumpUntil ([time] { return isFrontmost (time); }, 5000));
        EXPECT_EQ (openWindows<TimeDisplayWindow>(), std::vector<TimeDisplayWindow*> { time });
    }
}

TEST_F (UiWindows, SettingsOpensOnceFixedSizeShowingTheWholeContent)
{
    auto* settings = click<SettingsWindow> (access->settingsButton());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getName(), juce::String::fromUTF8 ("设置"));
    EXPECT_FALSE (settings->isResizable());

    auto* viewport = dynamic_cast<juce::Viewport*> (settings->getContentComponent());
    ASSERT_NE (viewport, nullptr);
    EXPECT_EQ (viewport->getName(), "settings");
    // The viewport is exactly the content's 620 x 272, so the whole content fits and neither
    // scroll bar appears.
    EXPECT_EQ (viewport->getLocalBounds(), juce::Rectangle<int> (0, 0, 620, 272));
    EXPECT_FALSE (viewport->getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport->getHorizontalScrollBar().isVisible());
    ASSERT_NE (contentOf (*settings), nullptr);
    EXPECT_EQ (contentOf (*settings)->getBounds(), juce::Rectangle<int> (0, 0, 620, 272));

    // This is the same bring-to-front check as for the time display, made from the other side.
    ASSERT_NE (click<TimeDisplayWindow> (access->timeDisplayButton()), nullptr);
    ASSERT_FALSE (isFrontmost (settings));
    access->settingsButton().triggerClick();
    EXPECT_TRUE (TestSupport::pumpUntil ([settings] { return isFrontmost (settings); }, 5000));
    EXPECT_EQ (openWindows<SettingsWindow>(), std::vector<SettingsWindow*> { settings });

    // Records the window in its starting language and theme.
    TestSupport::saveScreenshot (*settings, "settings-window-zh-dark");
}

// Closing deletes the window (no title bar here: the close is asked for
// directly); the settings window lets go of its content before its
// look-and-feel goes, so no framework assertion fires.
TEST_F (UiWindows, ClosingAndReopeningMakesNewWindowsInTheCurrentLanguage)
{
    auto* time = click<TimeDisplayWindow> (access->timeDisplayButton());
    auto* settings = click<SettingsWindow> (access->settingsButton());
    ASSERT_TRUE (time != nullptr && settings != nullptr);
    // Opens the time display's panel with its gear button, so that the reopen check below can show
    // that a new window starts with the panel closed.
    TimeDisplayContentTestAccess (*time->getContentComponent()).gearButton().onClick();

    time->closeButtonPressed();
    settings->closeButtonPressed();
    // Closing only requests the deletion. Flushing the messages lets the deletions run before the
    // desktop is searched.
    TestSupport::flushMessages();
    EXPECT_TRUE (openWindows<TimeDisplayWindow>().empty());
    EXPECT_TRUE (openWindows<SettingsWindow>().empty());

    // Language 0 gives English. Windows opened after this take the English titles and version
    // label, which proves they are new windows.
    TestSupport::setParam (*processor, Ids::language, 0.0f);
    time = click<TimeDisplayWindow> (access->timeDisplayButton());
    settings = click<SettingsWindow> (access->settingsButton());
    ASSERT_TRUE (time != nullptr && settings != nullptr);
    EXPECT_EQ (time->getName(), "Time Display");
    EXPECT_FALSE (TimeDisplayContentTestAccess (*time->getContentComponent()).isPanelOpen());
    EXPECT_EQ (settings->getName(), "Settings");
    ASSERT_NE (contentOf (*settings), nullptr);
    EXPECT_EQ (SettingsContentTestAccess (*contentOf (*settings)).versionLabel().getText(), "Version: 2.6.21");

    settings->closeButtonPressed();
    time->closeButtonPressed();
}

TEST_F (UiWindows, DestroyingTheEditorDeletesBothWindows)
{
    // A SafePointer clears itself when its component is deleted, so both must read null after the
    // editor goes rather than dangle.
    juce::Component::SafePointer<TimeDisplayWindow> time (click<TimeDisplayWindow> (access->timeDisplayButton()));
    juce::Component::SafePointer<SettingsWindow> settings (click<SettingsWindow> (access->settingsButton()));
    ASSERT_TRUE (time != nullptr && settings != nullptr);

    // The accessor goes first, as in TearDown. Destroying the editor alone must then delete both
    // windows synchronously, with no turn of the message loop in between.
    access.reset();
    editor.reset();
    EXPECT_EQ (time.getComponent(), nullptr);
    EXPECT_EQ (settings.getComponent(), nullptr);
    EXPECT_TRUE (openWindows<TimeDisplayWindow>().empty());
    EXPECT_TRUE (openWindows<SettingsWindow>().empty());
    // Pumping afterwards gives any pending callback of the deleted windows the chance to run, so a
    // stale one would surface within the test.
    TestSupport::pumpFor (200); // nothing of them runs afterwards
}

TEST_F (UiWindows, TheSettingsWindowRecaptionsTheEditorAndFollowsItsThemeButton)
{
    auto* settings = click<SettingsWindow> (access->settingsButton());
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (contentOf (*settings), nullptr);
    SettingsContentTestAccess content (*contentOf (*settings));
    EXPECT_EQ (access->runButton().getButtonText(), juce::String::fromUTF8 ("运行"));

    // Selecting index 0 with a synchronous notification switches to English at once. The editor's
    // run button is recaptioned immediately, while the settings window keeps the title it was
    // opened with.
    content.languageBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (access->runButton().getButtonText(), "Run");
    EXPECT_FALSE (access->isChinese());
    EXPECT_EQ (settings->getName(), juce::String::fromUTF8 ("设置"));

    // The editor's theme button: the window turns light within a sixth of a second.
    access->themeButton().triggerClick();
    // Black is the light scheme's default text colour in editorColourScheme. So when the label
    // turns black, the light scheme has reached the settings window, and the theme parameter must
    // then read off.
    EXPECT_TRUE (TestSupport::pumpUntil ([&content] { return content.midiInLabel().findColour (juce::Label::textColourId) == juce::Colour (0xff000000); }, 2000));
    EXPECT_FALSE (Ltc::paramIsOn (processor->readParam (Ids::darkTheme)));

    TestSupport::saveScreenshot (*settings, "settings-window-en-light");
}
