// The editor as a real window: a start field the user is typing in is left
// alone by the 10 Hz synchronisation until focus leaves it, and the tooltip
// window gives every button's tip in both languages.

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

        EditorTestAccess& openOnScreen()
        {
            auto& a = open();
            editor->setVisible (true);
            editor->addToDesktop (0);
            EXPECT_TRUE (TestSupport::pumpUntil ([this] { return editor->isShowing(); }));
            return a;
        }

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

    TestSupport::runOnVirtualDisplay ("UiEditorOnScreen.Focused*:UiEditorOnScreen.Tooltip*");
}
