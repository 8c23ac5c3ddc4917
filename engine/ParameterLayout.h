/*
 * Names the host parameters and gives the meaning of their raw values: the string identifiers, the
 * choice indices the code compares against, and two helpers that turn a raw float into an on/off
 * state or an integer.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Ltc
{

// Identifiers of the 32 host parameters, in the order the host lists them.
namespace ParamIds
{
    // Each string is both the parameter's identity in createParameterLayout and the key that
    // RawParameters and readParam look it up by, so both sides must spell it alike.
    inline constexpr const char* frameRate = "frameRate";
    inline constexpr const char* startHour = "startHour";
    inline constexpr const char* startMinute = "startMinute";
    inline constexpr const char* startSecond = "startSecond";
    inline constexpr const char* startFrame = "startFrame";
    inline constexpr const char* runMode = "runMode";
    inline constexpr const char* running = "running";
    inline constexpr const char* outputLevelDb = "outputLevelDb";
    inline constexpr const char* language = "language";
    inline constexpr const char* darkTheme = "darkTheme";
    inline constexpr const char* timecodeColour = "timecodeColour";
    inline constexpr const char* decodeAutoDetect = "decodeAutoDetect";
    inline constexpr const char* decodeFrameRate = "decodeFrameRate";
    inline constexpr const char* decodeTimeColour = "decodeTimeColour";
    inline constexpr const char* keepDecodedTime = "keepDecodedTime";
    inline constexpr const char* mtcOutput = "mtcOutput";
    inline constexpr const char* mtcAutoDetect = "mtcAutoDetect";
    inline constexpr const char* mtcFrameRate = "mtcFrameRate";
    inline constexpr const char* jamSync = "jamSync";
    inline constexpr const char* jamSyncSource = "jamSyncSource";
    inline constexpr const char* showGenTime = "showGenTime";
    inline constexpr const char* showLtcTime = "showLtcTime";
    inline constexpr const char* showMtcTime = "showMtcTime";
    inline constexpr const char* showLocalTime = "showLocalTime";
    inline constexpr const char* sizeGenTime = "sizeGenTime";
    inline constexpr const char* sizeLtcTime = "sizeLtcTime";
    inline constexpr const char* sizeMtcTime = "sizeMtcTime";
    inline constexpr const char* sizeLocalTime = "sizeLocalTime";
    inline constexpr const char* genTimeColour = "genTimeColour";
    inline constexpr const char* ltcTimeColour = "ltcTimeColour";
    inline constexpr const char* mtcTimeColour = "mtcTimeColour";
    inline constexpr const char* localTimeColour = "localTimeColour";
}

// Values of the choice parameters that code tests for, as their choice index.
namespace RunMode
{
    // Follows the order of the Run Mode items, Free Run then Follow DAW.
    inline constexpr int freeRun = 0; // any other value is Follow DAW
}

namespace JamSource
{
    // Indices of the Jam Sync Source items, listed as LTC, MTC, OSC.
    inline constexpr int ltc = 0;
    inline constexpr int mtc = 1;
    inline constexpr int osc = 2;
}

namespace Language
{
    // The Language choice defaults to index 1.
    inline constexpr int english = 0;
    inline constexpr int chinese = 1;
}

// English names of the ten read-out colours, index 0 to 9.
juce::StringArray getColourChoiceNames();

// The processor's constructor builds its parameter tree from this.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// How every reader interprets a raw (denormalised) parameter value.
inline bool paramIsOn (float raw) noexcept { return raw >= 0.5f; }
// Rounds to the nearest integer, so a raw 2.6 reads as 3 and 2.4 as 2.
inline int paramToInt (float raw) noexcept { return juce::roundToInt (raw); }

} // namespace Ltc
