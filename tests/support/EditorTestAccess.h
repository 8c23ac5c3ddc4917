/*
 * Gives tests direct references to the editor's private controls and state, through a reference to
 * a live editor. Construction casts to the concrete editor class. Each accessor returns the member
 * itself, so text set or clicks made through it act on the real editor. tick runs one timer
 * refresh at once, without waiting for the timer.
 */
#pragma once

// Reaches the editor's controls from a test (the editor names this struct its
// friend). One definition for every test file: keep additions here.

#include "ui/PluginEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

struct EditorTestAccess
{
    using Editor = TessmarLTCGeneratorAudioProcessorEditor;

    // A dynamic_cast to a reference throws std::bad_cast when the editor is of another class, so a
    // wrong editor fails here instead of later.
    explicit EditorTestAccess (juce::AudioProcessorEditor& e) : editor (dynamic_cast<Editor&> (e)) {}

    // Borrowed, not owned: EditorFixture resets its access object before the editor it refers to.
    Editor& editor;

    // One run of the 10 Hz refresh, without waiting for the timer.
    void tick() { editor.timerCallback(); }

    // Reads the flags as the editor holds them, not the language parameter, so they show what the
    // editor last applied.
    bool isChinese() const { return editor.isChinese; }
    bool isStandalone() const { return editor.isStandalone; }
    EditorLookAndFeel& lookAndFeel() { return editor.lookAndFeel; }

    // Each returns the editor's own member, not a copy, so reads see the current caption and
    // writes change the live control.
    juce::Label& timecodeLabel() { return editor.timecodeLabel; }
    juce::Label& titleLabel() { return editor.titleLabel; }
    juce::Label& ltcDecodedLabel() { return editor.ltcDecodedLabel; }
    juce::Label& ltcStatusLabel() { return editor.ltcStatusLabel; }
    juce::Label& mtcDecodedLabel() { return editor.mtcDecodedLabel; }
    juce::Label& mtcStatusLabel() { return editor.mtcStatusLabel; }
    juce::Label& mtcManualRateLabel() { return editor.mtcManualRateLabel; }

    juce::GroupComponent& ltcDecodeGroup() { return editor.ltcDecodeGroup; }
    juce::GroupComponent& mtcDecodeGroup() { return editor.mtcDecodeGroup; }
    juce::GroupComponent& runGroup() { return editor.runGroup; }
    juce::GroupComponent& timeOffsetGroup() { return editor.timeOffsetGroup; }
    juce::GroupComponent& outputGroup() { return editor.outputGroup; }

    juce::TextButton& runButton() { return editor.runButton; }
    juce::TextButton& pauseButton() { return editor.pauseButton; }
    juce::TextButton& resetButton() { return editor.resetButton; }
    juce::TextButton& jumpButton() { return editor.jumpButton; }
    juce::TextButton& themeButton() { return editor.themeButton; }
    juce::TextButton& settingsButton() { return editor.settingsButton; }
    juce::TextButton& timeDisplayButton() { return editor.timeDisplayButton; }

    juce::ComboBox& frameRateBox() { return editor.frameRateBox; }
    juce::ComboBox& runModeBox() { return editor.runModeBox; }
    juce::Slider& outputLevelSlider() { return editor.outputLevelSlider; }
    juce::Label& frameRateLabel() { return editor.frameRateLabel; }
    juce::Label& runModeLabel() { return editor.runModeLabel; }
    juce::Label& outputLevelLabel() { return editor.outputLevelLabel; }

    juce::ToggleButton& ltcAutoRateToggle() { return editor.ltcAutoRateToggle; }
    juce::ToggleButton& mtcAutoRateToggle() { return editor.mtcAutoRateToggle; }
    juce::ToggleButton& mtcOutputToggle() { return editor.mtcOutputToggle; }
    juce::ToggleButton& jamSyncToggle() { return editor.jamSyncToggle; }

    juce::ComboBox& ltcManualRateBox() { return editor.ltcManualRateBox; }
    juce::ComboBox& mtcManualRateBox() { return editor.mtcManualRateBox; }
    juce::ComboBox& jamSyncSourceBox() { return editor.jamSyncSourceBox; }
    juce::Label& ltcManualRateLabel() { return editor.ltcManualRateLabel; }

    // Indices are not checked. layoutControls uses 0 to 3 for fields and unit labels and 0 to 2
    // for separators.
    juce::TextEditor& startField (size_t i) { return editor.startTimeEditors[i]; }
    juce::Label& startUnit (size_t i) { return editor.startUnitLabels[i]; }
    juce::Label& startSeparator (size_t i) { return editor.startSeparators[i]; }
    juce::TextEditor& jumpField (size_t i) { return editor.jumpTimeEditors[i]; }
    juce::Label& jumpSeparator (size_t i) { return editor.jumpSeparators[i]; }
    juce::Label& jumpUnit (size_t i) { return editor.jumpUnitLabels[i]; }

    // The editor's own tooltip window, so a test can inspect the tooltip it is showing.
    juce::TooltipWindow& tooltipWindow() { return editor.tooltipWindow; }
};
