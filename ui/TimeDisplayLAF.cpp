/*
 * Gives text buttons the icon face at 0.6 of their height, at least 16: a 32 px gear gets 19.2.
 */
#include "ui/TimeDisplayLAF.h"

TimeDisplayLAF::TimeDisplayLAF() = default;
TimeDisplayLAF::~TimeDisplayLAF() = default;

juce::Font TimeDisplayLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return Ltc::UiFonts::iconFont (juce::jmax (16.0f, 0.6f * (float) buttonHeight));
}
