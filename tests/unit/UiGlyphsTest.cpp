// Every text the windows draw, drawn through the very look-and-feel calls that
// draw it on screen, in both languages: the editor's captions, lock words and
// time fields, the items of every pop-up menu, every tooltip, the time display
// and the settings window (the update alert: tests/unit/windows/). None of it
// may be drawn as the box a face draws for a character it lacks; the framework
// asks for bold here and there (tooltips, for one), so every style it asks for
// must meet a face with the glyphs.

#include "support/EditorFixture.h"
#include "support/GlyphRecorder.h"
#include "support/UiTestAccess.h"
#include "ui/SettingsContent.h"
#include "ui/SettingsLAF.h"
#include "ui/TimeDisplayContent.h"

#include <gtest/gtest.h>

namespace
{
    namespace Ids = Ltc::ParamIds;

    template <typename T>
    void collect (juce::Component& c, std::vector<T*>& found)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                found.push_back (t);
            collect (*child, found);
        }
    }

    template <typename T>
    std::vector<T*> descendants (juce::Component& c)
    {
        std::vector<T*> found;
        collect (c, found);
        return found;
    }

    class UiGlyphs : public TestSupport::EditorFixture
    {
    protected:
        // Expects text drawn, and no box among it.
        static void expectNoBoxes (TestSupport::GlyphRecorder::Count count, const juce::String& what)
        {
            EXPECT_GT (count.glyphs, 0) << what;
            EXPECT_EQ (count.boxes, 0) << what << ": " << count.boxes << " of " << count.glyphs << " glyphs are boxes: " << count.boxed.joinIntoString (", ");
        }

        void expectMenusWithoutBoxes (juce::Component& window, const juce::String& what)
        {
            for (auto* box : descendants<juce::ComboBox> (window))
                expectNoBoxes (recorder.paintMenu (*box), what + " menu " + box->getItemText (0));
        }

        TestSupport::GlyphRecorder recorder;
    };

    const char* const languageNames[] = { "English", "Chinese" };
}

TEST_F (UiGlyphs, EditorCaptionsLockWordsMenusAndTooltips)
{
    struct Lock { bool locked, stable; const char* name; };
    const Lock locks[] = { { false, false, "unlocked" }, { true, false, "detecting" }, { true, true, "locked" } };

    for (int language : { 1, 0 })
    {
        set (Ids::language, (float) language);
        set (Ids::darkTheme, language == 1 ? 1.0f : 0.0f); // both theme glyphs, ☾ and ☀
        auto& ui = open();
        const juce::String lang (languageNames[language]);

        for (const auto& lock : locks)
        {
            processor->ltcLocked = processor->mtcInValid = lock.locked;
            processor->ltcSpeedStable = processor->mtcInRateStable = lock.stable;
            ui.tick();
            expectNoBoxes (recorder.paintComponent (*editor), lang + " editor, " + lock.name);
        }

        expectMenusWithoutBoxes (*editor, lang + " editor");

        int tips = 0;
        for (auto* client : descendants<juce::SettableTooltipClient> (*editor))
            if (auto tip = client->getTooltip(); tip.isNotEmpty())
            {
                ++tips;
                expectNoBoxes (recorder.paintTooltip (ui.tooltipWindow(), dynamic_cast<juce::Component&> (*client), tip),
                               lang + " tooltip \"" + tip + "\"");
            }

        EXPECT_EQ (tips, 4) << lang;
        closeEditor();
    }
}

TEST_F (UiGlyphs, TimeDisplayAndSettingsWindows)
{
    for (int language : { 1, 0 })
    {
        set (Ids::language, (float) language);
        const juce::String lang (languageNames[language]);

        TimeDisplayContent time (*processor, true);
        time.setSize (640, 400);
        TimeDisplayContentTestAccess (time).gearButton().onClick();
        expectNoBoxes (recorder.paintComponent (time), lang + " time display");
        expectMenusWithoutBoxes (time, lang + " time display");

        for (const auto* id : { Ids::showGenTime, Ids::showLtcTime, Ids::showMtcTime, Ids::showLocalTime })
            set (id, 0.0f);
        time.repaint();
        expectNoBoxes (recorder.paintComponent (time), lang + " time display showing nothing");
        for (const auto* id : { Ids::showGenTime, Ids::showLtcTime, Ids::showMtcTime, Ids::showLocalTime })
            set (id, 1.0f);

        SettingsLAF laf;
        SettingsContent settings (*processor, false, laf, {});
        settings.setSize (620, 720);
        expectNoBoxes (recorder.paintComponent (settings), lang + " settings");
        expectMenusWithoutBoxes (settings, lang + " settings");
    }
}

// The count sees boxes: the framework's own face, DejaVu Sans, has no Chinese.
TEST_F (UiGlyphs, TheCountSeesTheBoxesOfAFaceWithoutChinese)
{
    const Ltc::UiFonts::Scope fonts;
    juce::Label label ({}, juce::String::fromUTF8 ("运行"));
    label.setFont (juce::Font ("DejaVu Sans", 20.0f, juce::Font::plain));
    label.setSize (200, 40);

    const auto count = recorder.paintComponent (label);
    EXPECT_EQ (count.glyphs, 2);
    EXPECT_EQ (count.boxes, 2);
}
