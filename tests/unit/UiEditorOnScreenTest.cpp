// The editor as a real window: a start field the user is typing in is left
// alone by the 10 Hz synchronisation until focus leaves it, a click on the
// background takes the keyboard focus (committing the field), icon buttons act
// on Return only once Tab has focused them, and the tooltip window gives every
// button's tip in both languages. Clicks and keys enter where the windowing
// system's do: at the editor's window (its peer).

#include "support/EditorFixture.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

namespace
{
    namespace Ids = Ltc::ParamIds;

    class UiEditorOnScreen : public TestSupport::EditorFixture
    {
    protected:
        void SetUp() override
        {
            if (! TestSupport::isOnScreenChild())
                GTEST_SKIP() << "runs inside UiEditorOnScreenRun.UnderAVirtualDisplay";

            TestSupport::ignoreXErrors();
            EditorFixture::SetUp();
        }

        void TearDown() override
        {
            closeEditor();
            window.reset();
            EditorFixture::TearDown();
        }

        // The editor inside a window of the test's, as a plug-in wrapper holds it.
        EditorTestAccess& openOnScreen()
        {
            auto& a = open();
            window = std::make_unique<juce::Component>();
            window->setBounds (editor->getLocalBounds());
            window->addAndMakeVisible (*editor);
            window->setVisible (true);
            window->addToDesktop (0);
            EXPECT_TRUE (TestSupport::pumpUntil ([this] { return editor->isShowing(); }));
            return a;
        }

        // A left click at a point of the editor, as the window receives it.
        void clickAt (juce::Point<float> p)
        {
            auto* peer = window->getPeer();
            ASSERT_NE (peer, nullptr);
            const auto now = juce::Time::currentTimeMillis();
            const auto source = juce::MouseInputSource::InputSourceType::mouse;
            peer->handleMouseEvent (source, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    juce::MouseInputSource::defaultPressure, 0.0f, now);
            peer->handleMouseEvent (source, p, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, now + 50);
            TestSupport::flushMessages();
        }

        void press (int keyCode)
        {
            window->getPeer()->handleKeyPress (juce::KeyPress (keyCode));
            TestSupport::flushMessages();
        }

        static bool anyWindowOpen()
        {
            return juce::Desktop::getInstance().getNumComponents() > 1;
        }

        static juce::DocumentWindow* settingsWindow()
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* w = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
                    return w;
            return nullptr;
        }

        std::unique_ptr<juce::Component> window;

        // Real keyboard focus: the window must be mapped before X gives it.
        static bool focus (juce::Component& c)
        {
            return TestSupport::pumpUntil ([&c]
            {
                if (! c.hasKeyboardFocus (true))
                    c.grabKeyboardFocus();

                return c.hasKeyboardFocus (true);
            });
        }
    };
}

TEST_F (UiEditorOnScreen, FocusedStartFieldKeepsItsTextUntilCommitted)
{
    auto& ui = openOnScreen();
    auto& hours = ui.startField (0);
    ASSERT_TRUE (focus (hours));

    type (hours, "7");
    set (Ids::startHour, 12);
    set (Ids::startMinute, 5);
    ui.tick();
    EXPECT_EQ (hours.getText(), "7") << "the field being edited is left alone";
    EXPECT_EQ (ui.startField (1).getText(), "05") << "the others follow their parameters";
    EXPECT_EQ (param (Ids::startHour), 12.0f);

    // Moving the focus away commits and reformats it.
    ASSERT_TRUE (focus (ui.startField (1)));
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return param (Ids::startHour) == 7.0f; }));
    EXPECT_EQ (hours.getText(), "07");

    // Return commits while the focus stays.
    auto& minutes = ui.startField (1);
    type (minutes, "75");
    set (Ids::startMinute, 3);
    ui.tick();
    EXPECT_EQ (minutes.getText(), "75");
    pressReturn (minutes);
    EXPECT_EQ (param (Ids::startMinute), 59.0f);
    EXPECT_EQ (minutes.getText(), "59");
    EXPECT_TRUE (minutes.hasKeyboardFocus (true));
}

TEST_F (UiEditorOnScreen, ClickOnTheBackgroundTakesTheFocusAndCommitsTheField)
{
    auto& ui = openOnScreen();

    // Between the generated time and the run group; inside the LTC group's
    // frame, beside its controls.
    for (const auto point : { juce::Point<float> (280.0f, 136.0f), juce::Point<float> (545.0f, 450.0f) })
    {
        SCOPED_TRACE (point.toString());
        set (Ids::startHour, 0);
        ui.tick();
        auto& hours = ui.startField (0);
        ASSERT_TRUE (focus (hours));
        type (hours, "7");

        clickAt (point);
        EXPECT_TRUE (TestSupport::pumpUntil ([this] { return param (Ids::startHour) == 7.0f; }));
        EXPECT_EQ (hours.getText(), "07");
        EXPECT_FALSE (hours.hasKeyboardFocus (true));
        EXPECT_TRUE (editor->hasKeyboardFocus (false));

        // Return now reaches no button: no window opens, the theme stays.
        const auto dark = param (Ids::darkTheme);
        press (juce::KeyPress::returnKey);
        EXPECT_FALSE (anyWindowOpen());
        EXPECT_EQ (param (Ids::darkTheme), dark);
    }
}

TEST_F (UiEditorOnScreen, IconButtonsActOnReturnOnlyWhenTabFocusedThem)
{
    auto& ui = openOnScreen();

    // The settings button clicked, its window closed, then a click on an
    // empty part of the editor: Return opens nothing.
    clickAt (ui.settingsButton().getBounds().getCentre().toFloat());
    ASSERT_TRUE (TestSupport::pumpUntil (anyWindowOpen));
    EXPECT_FALSE (ui.settingsButton().hasKeyboardFocus (false));
    settingsWindow()->closeButtonPressed();
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return ! anyWindowOpen(); }));

    clickAt ({ 280.0f, 136.0f });
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (anyWindowOpen());

    // The theme button clicked: Return does not click it again.
    auto& theme = ui.themeButton();
    const auto dark = param (Ids::darkTheme);
    clickAt (theme.getBounds().getCentre().toFloat());
    ASSERT_NE (param (Ids::darkTheme), dark) << "the click toggles the theme";
    EXPECT_FALSE (theme.hasKeyboardFocus (false));
    press (juce::KeyPress::returnKey);
    EXPECT_NE (param (Ids::darkTheme), dark);

    // Tab moves through the controls; on the theme button Return acts.
    for (int i = 0; i < 80 && ! theme.hasKeyboardFocus (false); ++i)
        press (juce::KeyPress::tabKey);

    ASSERT_TRUE (theme.hasKeyboardFocus (false));
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (param (Ids::darkTheme), dark);
}

TEST_F (UiEditorOnScreen, TooltipWindowGivesEachButtonsTipInBothLanguages)
{
    auto& ui = openOnScreen();
    ASSERT_TRUE (focus (ui.startField (0)));
    ASSERT_TRUE (juce::Process::isForegroundProcess()) << "the framework gives tips only to the active application";

    struct Case { juce::Button* button; const char* zh; const char* en; };
    const Case cases[] = {
        { &ui.resetButton(), "重置已运行时间", "Reset elapsed time" },
        { &ui.jumpButton(), "跳转到指定时间", "Jump to a timecode" },
        { &ui.settingsButton(), "设置", "Settings" },
        { &ui.timeDisplayButton(), "打开时间显示窗口", "Open Time Display" },
        { &ui.themeButton(), "", "" },
        { &ui.runButton(), "", "" },
    };

    EXPECT_EQ (ui.tooltipWindow().getParentComponent(), editor.get());

    for (int language : { 1, 0, 1 })
    {
        set (Ids::language, (float) language);
        ui.editor.updateLanguage();

        for (const auto& c : cases)
            EXPECT_EQ (ui.tooltipWindow().getTipFor (*c.button), language == 1 ? juce::String::fromUTF8 (c.zh) : juce::String (c.en))
                << c.en << " in language " << language;
    }
}

TEST (UiEditorOnScreenRun, UnderAVirtualDisplay)
{
    if (TestSupport::isOnScreenChild())
        GTEST_SKIP();

    TestSupport::runOnVirtualDisplay ("UiEditorOnScreen.*");
}
