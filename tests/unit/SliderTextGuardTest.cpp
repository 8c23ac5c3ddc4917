/*
 * Checks the guard that acceptOnlyFiniteNumbers puts on a slider's text box. A real slider is
 * attached to outputLevelDb and text is typed into its label, after which the parameter and the
 * slider must both hold the expected value. The box must then show either its earlier text or the
 * text for the new value. A second test calls startsWithDecimalNumber directly on strings that do
 * or do not begin with a decimal number.
 */
#include "support/UiTestSupport.h"
#include "ui/SliderTextGuard.h"
#include "ui/UiFonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The slider's text box, as the user types into it.
    juce::Label* textBoxOf (juce::Slider& slider)
    {
        // Takes the first Label child, which with a TextBoxRight style is the slider's text box; a
        // null result stops the test at the ASSERT_NE below.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }
}

// The output-level box: bound to outputLevelDb (-60..0 dB in steps of 0.1),
// which has no text parser of its own.
TEST (UiSliderTextGuard, OnlyFiniteNumbersMoveTheValue)
{
    const TestSupport::ScopedQuietHome home;
    const Ltc::UiFonts::Scope fonts;
    auto processor = TestSupport::makeProcessor();

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 28);
    slider.setSize (300, 30);
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor->parameters, "outputLevelDb", slider);
    Ltc::acceptOnlyFiniteNumbers (slider);

    auto* box = textBoxOf (slider);
    ASSERT_NE (box, nullptr);

    const struct { const char* typed; float expected; } cases[] = {
        // not a finite number: the value stays at the starting -20 dB
        { "abc", -20.0f }, { "", -20.0f }, { "-", -20.0f }, { "inf", -20.0f }, { "-inf", -20.0f },
        { "nan", -20.0f }, { "\xe2\x88\x92" "6", -20.0f }, { "dB", -20.0f }, { ".", -20.0f },
        // numbers as before: clamped, snapped, a unit after the number accepted
        { "-6", -6.0f }, { "-6 dB", -6.0f }, { "5", 0.0f }, { "-70", -60.0f }, { "-6.04", -6.0f },
        { " -12.5", -12.5f }, { ".5", 0.0f }, { "-33.333", -33.3f }, { "1e999", 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto typed = juce::String::fromUTF8 (c.typed);
        // Each case starts from -20 dB, so a refused entry shows up as the value staying at -20,
        // and the text captured here can be compared after typing.
        TestSupport::setParam (*processor, "outputLevelDb", -20.0f);
        const auto shownBefore = box->getText();

        // sendNotificationSync makes the label report the edit at once, so the slider and the
        // attachment have updated the parameter before the reads below.
        box->setText (typed, juce::sendNotificationSync);

        const float value = processor->readParam ("outputLevelDb");
        EXPECT_TRUE (std::isfinite (value)) << typed;
        EXPECT_NEAR (value, c.expected, 1.0e-4f) << typed;
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-4) << typed;

        // Only refused cases expect -20, so this splits them: a refused entry puts back the
        // earlier text, while an accepted one shows the slider's own text, e.g. "-6.04" shows the
        // text for -6.
        if (c.expected == -20.0f)
            EXPECT_EQ (box->getText(), shownBefore) << typed << ": the box shows the value again";
        else
            EXPECT_EQ (box->getText(), slider.getTextFromValue (slider.getValue())) << typed;
    }
}

TEST (UiSliderTextGuard, RecognisesTheStartOfADecimalNumber)
{
    // Only the start matters: "-0.1x" and "1e3" pass, and leading spaces are skipped.
    for (auto* yes : { "0", "-6", "+6", " -6 dB", ".5", "5.", "-0.1x", "1e3" })
        EXPECT_TRUE (Ltc::startsWithDecimalNumber (yes)) << yes;

    // A sign or dot with no digit after it fails, as do the words inf and nan, text that starts
    // with letters, and a first character outside ASCII.
    for (auto* no : { "", " ", "-", "+", ".", "-.", "abc", "inf", "nan", "dB -6", "\xe2\x88\x92" "6" })
        EXPECT_FALSE (Ltc::startsWithDecimalNumber (juce::String::fromUTF8 (no))) << no;
}
