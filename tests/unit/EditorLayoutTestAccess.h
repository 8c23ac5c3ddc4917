/*
 * Reaches into the plugin editor's members for tests: its look and feel, its language flag, a few
 * single controls, and a list of every control the layout places, each paired with a readable
 * name. layOutAs re-runs resized() under a chosen language without re-captioning. components()
 * builds that list fresh on each call, and component() looks a control up in it by name.
 */
#pragma once

#include "ui/PluginEditor.h"

#include <string>
#include <utility>
#include <vector>

// The editor's controls by member name, for tests of where they stand.
struct EditorLayoutTestAccess
{
    using Editor = TessmarLTCGeneratorAudioProcessorEditor;
    using Named = std::vector<std::pair<std::string, juce::Component*>>;

    // These return references into the editor, valid only while the editor lives.
    static EditorLookAndFeel& lookAndFeel (Editor& e) { return e.lookAndFeel; }
    static bool isChinese (const Editor& e) { return e.isChinese; }

    // Lays the editor out as for the given language, without re-captioning it.
    static void layOutAs (Editor& e, bool chinese)
    {
        // The flag stays changed afterwards, so later layouts and checks in the same test see the
        // chosen language even though the captions were never changed.
        e.isChinese = chinese;
        e.resized();
    }

    static juce::Slider& outputLevelSlider (Editor& e) { return e.outputLevelSlider; }
    // i goes straight to the member's subscript; nothing here checks its range.
    static juce::TextEditor& jumpTimeEditor (Editor& e, size_t i) { return e.jumpTimeEditors[i]; }
    static juce::TextEditor& startTimeEditor (Editor& e, size_t i) { return e.startTimeEditors[i]; }
    static juce::Label& timecodeLabel (Editor& e) { return e.timecodeLabel; }
    static juce::Label& ltcDecodedLabel (Editor& e) { return e.ltcDecodedLabel; }
    static juce::Label& mtcDecodedLabel (Editor& e) { return e.mtcDecodedLabel; }

    // Every control the layout places.
    static Named components (Editor& e)
    {
        // The strings match the member names and serve as the keys that component() searches.
        Named all {
            { "settingsButton", &e.settingsButton }, { "timeDisplayButton", &e.timeDisplayButton },
            { "themeButton", &e.themeButton }, { "titleLabel", &e.titleLabel }, { "timecodeLabel", &e.timecodeLabel },
            { "runGroup", &e.runGroup }, { "runButton", &e.runButton }, { "pauseButton", &e.pauseButton },
            { "resetButton", &e.resetButton }, { "jumpButton", &e.jumpButton },
            { "runModeLabel", &e.runModeLabel }, { "runModeBox", &e.runModeBox },
            { "jamSyncToggle", &e.jamSyncToggle }, { "jamSyncSourceBox", &e.jamSyncSourceBox },
            { "timeOffsetGroup", &e.timeOffsetGroup },
            { "ltcDecodeGroup", &e.ltcDecodeGroup }, { "ltcDecodedLabel", &e.ltcDecodedLabel },
            { "ltcStatusLabel", &e.ltcStatusLabel }, { "ltcAutoRateToggle", &e.ltcAutoRateToggle },
            { "ltcManualRateLabel", &e.ltcManualRateLabel }, { "ltcManualRateBox", &e.ltcManualRateBox },
            { "mtcDecodeGroup", &e.mtcDecodeGroup }, { "mtcDecodedLabel", &e.mtcDecodedLabel },
            { "mtcStatusLabel", &e.mtcStatusLabel }, { "mtcAutoRateToggle", &e.mtcAutoRateToggle },
            { "mtcManualRateLabel", &e.mtcManualRateLabel }, { "mtcManualRateBox", &e.mtcManualRateBox },
            { "outputGroup", &e.outputGroup }, { "frameRateLabel", &e.frameRateLabel },
            { "frameRateBox", &e.frameRateBox }, { "mtcOutputToggle", &e.mtcOutputToggle },
            { "outputLevelLabel", &e.outputLevelLabel }, { "outputLevelSlider", &e.outputLevelSlider },
        };

        // Adds each element as "name[index]", for example "jumpTimeEditors[0]"; this works for any
        // member that has size() and a subscript.
        const auto addArray = [&all] (const char* name, auto& array)
        {
            for (size_t i = 0; i < array.size(); ++i)
                all.emplace_back (std::string (name) + "[" + std::to_string (i) + "]", &array[i]);
        };

        addArray ("jumpTimeEditors", e.jumpTimeEditors);
        addArray ("jumpSeparators", e.jumpSeparators);
        addArray ("jumpUnitLabels", e.jumpUnitLabels);
        addArray ("startUnitLabels", e.startUnitLabels);
        addArray ("startTimeEditors", e.startTimeEditors);
        addArray ("startSeparators", e.startSeparators);
        return all;
    }

    // Each call rebuilds the whole list and searches it in order, so a name listed twice resolves
    // to its first entry.
    static juce::Component& component (Editor& e, const std::string& name)
    {
        for (auto& [n, c] : components (e))
            if (n == name)
                return *c;

        // An unknown name throws instead of returning a null reference, and the throw ends the
        // test.
        throw std::invalid_argument ("no component " + name);
    }
};
