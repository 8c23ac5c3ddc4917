/*
 * Collects every control the editor lays out into one list of name and pointer pairs, so a test
 * can walk all of them or fetch one by name. The fixed members come first, then each indexed array
 * unrolled into one entry per element. layoutControl looks a name up by rebuilding that list on
 * every call. EditorLayoutFixture adds a language switch that goes through the open editor's
 * access object, so it can only run after open().
 */
#pragma once

// Every control of the editor's layout by name, and the editor fixture with
// the language changed as the settings window changes it.
#include "support/EditorFixture.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{

// Every control the layout places, by its member name ("jumpTimeEditors[2]").
inline std::vector<std::pair<std::string, juce::Component*>> layoutControls (EditorTestAccess& a)
{
    // The names are the editor's own member names, so a failing layout check can report the exact
    // member. The pointers lead into the editor behind a and stay valid only while that editor
    // lives.
    std::vector<std::pair<std::string, juce::Component*>> all {
        { "settingsButton", &a.settingsButton() }, { "timeDisplayButton", &a.timeDisplayButton() },
        { "themeButton", &a.themeButton() }, { "titleLabel", &a.titleLabel() }, { "timecodeLabel", &a.timecodeLabel() },
        { "runGroup", &a.runGroup() }, { "runButton", &a.runButton() }, { "pauseButton", &a.pauseButton() },
        { "resetButton", &a.resetButton() }, { "jumpButton", &a.jumpButton() },
        { "runModeLabel", &a.runModeLabel() }, { "runModeBox", &a.runModeBox() },
        { "jamSyncToggle", &a.jamSyncToggle() }, { "jamSyncSourceBox", &a.jamSyncSourceBox() },
        { "timeOffsetGroup", &a.timeOffsetGroup() },
        { "ltcDecodeGroup", &a.ltcDecodeGroup() }, { "ltcDecodedLabel", &a.ltcDecodedLabel() },
        { "ltcStatusLabel", &a.ltcStatusLabel() }, { "ltcAutoRateToggle", &a.ltcAutoRateToggle() },
        { "ltcManualRateLabel", &a.ltcManualRateLabel() }, { "ltcManualRateBox", &a.ltcManualRateBox() },
        { "mtcDecodeGroup", &a.mtcDecodeGroup() }, { "mtcDecodedLabel", &a.mtcDecodedLabel() },
        { "mtcStatusLabel", &a.mtcStatusLabel() }, { "mtcAutoRateToggle", &a.mtcAutoRateToggle() },
        { "mtcManualRateLabel", &a.mtcManualRateLabel() }, { "mtcManualRateBox", &a.mtcManualRateBox() },
        { "outputGroup", &a.outputGroup() }, { "frameRateLabel", &a.frameRateLabel() },
        { "frameRateBox", &a.frameRateBox() }, { "mtcOutputToggle", &a.mtcOutputToggle() },
        { "outputLevelLabel", &a.outputLevelLabel() }, { "outputLevelSlider", &a.outputLevelSlider() },
    };

    // Unrolls an indexed member into count entries: "jumpTimeEditors" with count 4 gives
    // "jumpTimeEditors[0]" through "jumpTimeEditors[3]", each pointing at the element that get
    // returns for that index.
    const auto add = [&all] (const std::string& name, size_t count, auto&& get)
    {
        for (size_t i = 0; i < count; ++i)
            all.emplace_back (name + "[" + std::to_string (i) + "]", &get (i));
    };

    // The counts are written here, not read from the editor: four fields and four unit labels per
    // time row, three separators between them. The accessors index without checks, so these counts
    // must match the editor's arrays.
    add ("jumpTimeEditors", 4, [&a] (size_t i) -> juce::Component& { return a.jumpField (i); });
    add ("jumpSeparators", 3, [&a] (size_t i) -> juce::Component& { return a.jumpSeparator (i); });
    add ("jumpUnitLabels", 4, [&a] (size_t i) -> juce::Component& { return a.jumpUnit (i); });
    add ("startUnitLabels", 4, [&a] (size_t i) -> juce::Component& { return a.startUnit (i); });
    add ("startTimeEditors", 4, [&a] (size_t i) -> juce::Component& { return a.startField (i); });
    add ("startSeparators", 3, [&a] (size_t i) -> juce::Component& { return a.startSeparator (i); });
    return all;
}

// A linear search over a freshly built list; the names are unique, so the first match is the only
// one.
inline juce::Component& layoutControl (EditorTestAccess& a, const std::string& name)
{
    for (auto& [n, c] : layoutControls (a))
        if (n == name)
            return *c;

    // An unknown name is a mistake in the test, so it throws rather than handing back a reference
    // to nothing.
    throw std::invalid_argument ("no control " + name);
}

// The editor fixture, with the language changed as the settings window
// changes it.
class EditorLayoutFixture : public EditorFixture
{
protected:
    // Re-captions and lays the editor out in the language.
    void setLanguage (int language)
    {
        // The parameter is set first, then the editor re-captions and lays out. Both steps need
        // editorAccess, which only exists after open().
        set (Ltc::ParamIds::language, (float) language);
        editorAccess->editor.updateLanguage();
    }
};

} // namespace TestSupport
