/*
 * Builds the host parameter layout: the 32 parameters in the same order as ParamIds, each made by
 * one of four small factories for choice, integer, on/off and continuous values. The order of
 * items in each choice list fixes the indices that the RunMode, JamSource and Language constants
 * in the header test for. Inserting or moving an item shifts every index after it.
 */
#include "engine/ParameterLayout.h"

#include "engine/Timecode.h"

namespace Ltc
{

// Index order here is the stored value of every colour choice below, so Green is 0, White 2 and
// Cyan 6.
juce::StringArray getColourChoiceNames()
{
    return { "Green", "Red", "White", "Blue", "Yellow", "Orange", "Cyan", "Magenta", "Amber", "Violet" };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace juce;
    namespace P = ParamIds;

    // Several choices share these lists, so every frame-rate choice indexes the same names and
    // every colour choice the same colours.
    const auto rates = getFrameRateNames();
    const auto colours = getColourChoiceNames();
    // Built from String objects: a bare UTF-8 char pointer would be read as Latin-1.
    const StringArray languages { String ("English"), String (CharPointer_UTF8 ("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87")) };

    // Every parameter uses version 0 in its ParameterID, and the default passed to a choice is an
    // item index.
    auto choice = [] (const char* id, const char* name, const StringArray& items, int def)
    { return std::make_unique<AudioParameterChoice> (ParameterID { id, 0 }, name, items, def); };
    auto integer = [] (const char* id, const char* name, int lo, int hi, int def)
    { return std::make_unique<AudioParameterInt> (ParameterID { id, 0 }, name, lo, hi, def); };
    auto boolean = [] (const char* id, const char* name, bool def)
    { return std::make_unique<AudioParameterBool> (ParameterID { id, 0 }, name, def); };
    // Values snap to the step, and a skew of 1.0 keeps the range linear, so Output Level moves in
    // 0.1 dB steps from -60 to 0.
    auto real = [] (const char* id, const char* name, float lo, float hi, float step, float def)
    { return std::make_unique<AudioParameterFloat> (ParameterID { id, 0 }, name, NormalisableRange<float> (lo, hi, step, 1.0f), def); };

    AudioProcessorValueTreeState::ParameterLayout layout;
    // The frame-rate choices default to index 2 of getFrameRateNames. The start fields allow hours
    // 0..23 and minutes, seconds and frames 0..59, with the same frame limit at every rate.
    layout.add (choice (P::frameRate, "Frame Rate", rates, 2),
                integer (P::startHour, "Start Hour", 0, 23, 0),
                integer (P::startMinute, "Start Minute", 0, 59, 0),
                integer (P::startSecond, "Start Second", 0, 59, 0),
                integer (P::startFrame, "Start Frame", 0, 59, 0),
                choice (P::runMode, "Run Mode", { "Free Run", "Follow DAW" }, 0),
                boolean (P::running, "Running", false),
                real (P::outputLevelDb, "Output Level", -60.0f, 0.0f, 0.1f, -12.0f),
                choice (P::language, "Language", languages, 1),
                boolean (P::darkTheme, "Dark Theme", true),
                choice (P::timecodeColour, "Timecode Colour", colours, 0),
                boolean (P::decodeAutoDetect, "Decode Auto-detect", true),
                choice (P::decodeFrameRate, "Decode Frame Rate", rates, 2),
                choice (P::decodeTimeColour, "Decode Time Colour", colours, 6),
                boolean (P::keepDecodedTime, "Keep Decoded Time", true),
                boolean (P::mtcOutput, "MTC Output", true),
                boolean (P::mtcAutoDetect, "MTC Auto-detect", true),
                choice (P::mtcFrameRate, "MTC Frame Rate", rates, 2),
                boolean (P::jamSync, "Jam Sync", false),
                choice (P::jamSyncSource, "Jam Sync Source", { "LTC", "MTC", "OSC" }, 0),
                boolean (P::showGenTime, "Show Gen Time", true),
                boolean (P::showLtcTime, "Show LTC Time", true),
                boolean (P::showMtcTime, "Show MTC Time", false),
                boolean (P::showLocalTime, "Show Local Time", false),
                real (P::sizeGenTime, "Size Gen Time", 0.5f, 3.0f, 0.05f, 1.0f),
                real (P::sizeLtcTime, "Size LTC Time", 0.5f, 3.0f, 0.05f, 1.0f),
                real (P::sizeMtcTime, "Size MTC Time", 0.5f, 3.0f, 0.05f, 1.0f),
                real (P::sizeLocalTime, "Size Local Time", 0.5f, 3.0f, 0.05f, 1.0f),
                choice (P::genTimeColour, "Gen Time Colour", colours, 0),
                choice (P::ltcTimeColour, "LTC Time Colour", colours, 6),
                choice (P::mtcTimeColour, "MTC Time Colour", colours, 6),
                choice (P::localTimeColour, "Local Time Colour", colours, 2));
    // The processor's constructor hands this layout to its parameter tree.
    return layout;
}

} // namespace Ltc
