#include "ui/PluginEditor.h"

#include <cmath>

// Where every control stands, in proportion to the editor's width. Lengths
// below are those at designWidth; px() scales them. Each one is scaled on its
// own (never summed from scaled values), so that the same length always gives
// the same pixels, and the Rectangle slices never take more than is left, so
// a short editor squeezes the last rows instead of overlapping them.

namespace
{
    struct Px
    {
        float s;

        // Single-precision product, halves to the even neighbour.
        int operator() (int baseLength) const { return juce::roundToInt ((float) baseLength * s); }
    };

    // A group's inner rectangle: its bounds less the side margins, the caption
    // band above and the frame below.
    juce::Rectangle<int> innerOf (const juce::Component& group, const Px& px, int top, int bottom)
    {
        auto r = group.getBounds();
        r.removeFromLeft (px (6));
        r.removeFromRight (px (6));
        r.removeFromTop (px (top));
        r.removeFromBottom (px (bottom));
        return r;
    }
}

void TessmarLTCGeneratorAudioProcessorEditor::resized()
{
    const auto s = (float) getWidth() / (float) designWidth;
    const Px px { s };

    // The look-and-feel's fonts never go below half size. A new scale also
    // re-initialises its default colours from the current scheme (which is all
    // that setting the scheme does).
    const auto newScale = juce::jmax (s, 0.5f);

    if (std::abs (newScale - lookAndFeel.scale) >= 0.001f)
    {
        lookAndFeel.scale = newScale;
        lookAndFeel.setColourScheme (lookAndFeel.getCurrentColourScheme());
    }

    for (auto* fields : { &startTimeEditors, &jumpTimeEditors })
        for (auto& field : *fields)
            field.applyFontToAllText (Ltc::UiFonts::font (20.0f * s));

    auto area = getLocalBounds();
    area.removeFromTop (px (12));
    area.removeFromBottom (px (12));
    area.removeFromLeft (px (12));
    area.removeFromRight (px (12));

    // Header: title on the left, the three icon buttons on the right.
    {
        auto header = area.removeFromTop (px (46));
        themeButton.setBounds (header.removeFromRight (px (48)));
        header.removeFromRight (px (8));
        timeDisplayButton.setBounds (header.removeFromRight (px (48)));
        header.removeFromRight (px (8));
        settingsButton.setBounds (header.removeFromRight (px (48)));
        header.removeFromRight (px (8));
        header.removeFromLeft (px (6));
        titleLabel.setBounds (header);
    }

    area.removeFromTop (px (12));
    timecodeLabel.setBounds (area.removeFromTop (px (60)));

    // Run group: transport and jump target, run mode and jump units, jam sync.
    {
        area.removeFromTop (px (12));
        runGroup.setBounds (area.removeFromTop (px (142)));
        auto inner = innerOf (runGroup, px, 28, 8);

        auto row = inner.removeFromTop (px (30));
        runButton.setBounds (row.removeFromLeft (px (60)));
        row.removeFromLeft (px (6));
        pauseButton.setBounds (row.removeFromLeft (px (60)));
        row.removeFromLeft (px (6));
        resetButton.setBounds (row.removeFromLeft (px (60)));
        row.removeFromLeft (px (8));
        jumpButton.setBounds (row.removeFromLeft (px (60)));
        row.removeFromLeft (px (4));

        for (size_t i = 0; i < jumpTimeEditors.size(); ++i)
        {
            jumpTimeEditors[i].setBounds (row.removeFromLeft (px (46)));

            if (i < jumpSeparators.size())
                jumpSeparators[i].setBounds (row.removeFromLeft (px (16)));
        }

        inner.removeFromTop (px (8));
        row = inner.removeFromTop (px (30));
        runModeLabel.setBounds (row.removeFromLeft (px (132)));
        runModeBox.setBounds (row.removeFromLeft (px (120)));
        row.removeFromLeft (px (12));

        for (size_t i = 0; i < jumpUnitLabels.size(); ++i)
        {
            if (i > 0)
                row.removeFromLeft (px (16));

            jumpUnitLabels[i].setBounds (row.removeFromLeft (px (46)));
        }

        inner.removeFromTop (px (8));
        row = inner.removeFromTop (px (30));
        jamSyncToggle.setBounds (runModeLabel.getX(), row.getY(), runModeLabel.getWidth(), row.getHeight());
        jamSyncSourceBox.setBounds (runModeBox.getX(), row.getY(), runModeBox.getWidth(), row.getHeight());
    }

    // Time offset: hours, minutes, seconds, frames with their units.
    {
        area.removeFromTop (px (12));
        timeOffsetGroup.setBounds (area.removeFromTop (px (66)));
        auto row = innerOf (timeOffsetGroup, px, 28, 8).removeFromTop (px (30));

        for (size_t i = 0; i < startTimeEditors.size(); ++i)
        {
            startUnitLabels[i].setBounds (row.removeFromLeft (px (34)));
            startTimeEditors[i].setBounds (row.removeFromLeft (px (46)));

            if (i < startSeparators.size())
                startSeparators[i].setBounds (row.removeFromLeft (px (16)));
        }
    }

    // The LTC and MTC sections share one arrangement. The Chinese caption of
    // the auto-rate toggle is longer, so the manual rate moves right.
    const auto layOutDecoder = [&] (juce::GroupComponent& group, juce::Label& decoded, juce::Label& status,
                                    juce::ToggleButton& autoRate, juce::Label& manualLabel, juce::ComboBox& manualBox)
    {
        area.removeFromTop (px (12));
        group.setBounds (area.removeFromTop (px (96)));
        auto inner = innerOf (group, px, 24, 6);

        auto row = inner.removeFromTop (px (30));
        decoded.setBounds (row.removeFromLeft (px (320)));
        status.setBounds (row);

        inner.removeFromTop (px (6));
        row = inner.removeFromTop (px (30));
        autoRate.setBounds (row.removeFromLeft (px (200)));
        row.removeFromLeft (px (8));

        if (isChinese)
            row.removeFromLeft (px (40));

        manualLabel.setBounds (row.removeFromLeft (px (110)));
        manualBox.setBounds (row);
    };

    layOutDecoder (ltcDecodeGroup, ltcDecodedLabel, ltcStatusLabel, ltcAutoRateToggle, ltcManualRateLabel, ltcManualRateBox);
    layOutDecoder (mtcDecodeGroup, mtcDecodedLabel, mtcStatusLabel, mtcAutoRateToggle, mtcManualRateLabel, mtcManualRateBox);

    // Output: frame rate and MTC output, then the level.
    {
        area.removeFromTop (px (12));
        outputGroup.setBounds (area);
        auto inner = innerOf (outputGroup, px, 28, 8);

        auto row = inner.removeFromTop (px (30));
        frameRateLabel.setBounds (row.removeFromLeft (px (132)));
        frameRateBox.setBounds (row.removeFromLeft (px (160)));
        row.removeFromLeft (px (12));
        row.removeFromRight (px (28));
        mtcOutputToggle.setBounds (row);

        inner.removeFromTop (px (10));
        row = inner.removeFromTop (px (30));
        outputLevelLabel.setBounds (row.removeFromLeft (px (132)));
        outputLevelSlider.setBounds (row);
    }

    // The full row height, even where the row itself was squeezed.
    outputLevelSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, px (90), px (30));
}
