// What the bridge does with each incoming OSC message: address split, accepted
// roots and their rights, command words and the three timecode input styles.
#include "osc/OscManager.h"

#include "engine/PluginProcessor.h"
#include "osc/OscPacketScreen.h"
#include "osc/OscTimecodeFormats.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Ltc
{

namespace
{
    namespace P = ParamIds;

    // Address elements between "/", with empty and blank-only ones dropped:
    // "/cue//run/" gives cue, run.
    juce::StringArray splitAddress (const juce::OSCMessage& message)
    {
        juce::StringArray parts;
        parts.addTokens (message.getAddressPattern().toString(), "/", {});
        parts.removeEmptyStrings (true);
        return parts;
    }

    // Received frames are held to the most any sender might mean here, and to
    // the received rate's last frame when the time is published.
    constexpr int kMaxReceivedFrame = 59;
    static_assert (kMaxMinute == kMaxSecond, "minutes and seconds share one limit");

    int limitHours (int v) noexcept { return juce::jlimit (0, kMaxHour, v); }
    int limitMinutesOrSeconds (int v) noexcept { return juce::jlimit (0, kMaxMinute, v); }
    int limitReceivedFrames (int v) noexcept { return juce::jlimit (0, kMaxReceivedFrame, v); }

    // Decimal digits only; a value beyond int range stays at the int maximum,
    // which every caller limits further. Empty text is 0.
    bool parseDigits (const juce::String& text, int& value) noexcept
    {
        int64_t result = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c < '0' || c > '9')
                return false;

            result = juce::jmin<int64_t> (result * 10 + (c - '0'), std::numeric_limits<int>::max());
        }

        value = (int) result;
        return true;
    }
}

int OscManager::argInt (const juce::OSCMessage& message, int index, int defaultValue) noexcept
{
    if (index < 0 || index >= message.size())
        return defaultValue;

    const auto& arg = message[index];

    if (arg.isInt32())
        return arg.getInt32();

    if (! arg.isFloat32())
        return defaultValue;

    const float f = arg.getFloat32();

    if (! std::isfinite (f))
        return defaultValue;

    // Converting a float outside the int range is undefined: saturate instead.
    if (f >= 2147483648.0f)
        return std::numeric_limits<int>::max();

    if (f < -2147483648.0f)
        return std::numeric_limits<int>::min();

    return (int) f;
}

float OscManager::argFloat (const juce::OSCMessage& message, int index, float defaultValue) noexcept
{
    if (index < 0 || index >= message.size())
        return defaultValue;

    const auto& arg = message[index];

    if (arg.isInt32())
        return (float) arg.getInt32();

    if (arg.isFloat32() && std::isfinite (arg.getFloat32()))
        return arg.getFloat32();

    return defaultValue;
}

void OscManager::oscBundleReceived (const juce::OSCBundle& bundle)
{
    // Depth first, in order; the time tag is not looked at.
    for (const auto& element : bundle)
    {
        if (element.isMessage())
            oscMessageReceived (element.getMessage());
        else if (element.isBundle())
            oscBundleReceived (element.getBundle());
    }
}

void OscManager::oscMessageReceived (const juce::OSCMessage& message)
{
    if (! config.enabled)
        return;

    const auto parts = splitAddress (message);

    if (parts.size() < 2)
        return;

    const int rootIndex = config.acceptedRoots.indexOf (parts[0], false);

    if (rootIndex < 0)
        return;

    const int rights = config.rootPermissions[rootIndex]; // 0 when there is no entry

    if (rights < 0)
        return;

    const auto& format = getOscTcFormatTable()[(size_t) clampOscFormatIndex (config.formatIndex)];

    if (parts[1] == format.addressWord)
    {
        // The format's own word is never tried as a command.
        if ((rights & timecodeInputRight) != 0)
            handleTimecodeInput (parts, message);
        return;
    }

    handleCommand (parts[1], rights, message);
}

void OscManager::handleCommand (const juce::String& word, int rights, const juce::OSCMessage& message)
{
    const bool transport = (rights & transportRight) != 0;
    const bool settings = (rights & settingsRight) != 0;
    auto isOn = [&message] (int defaultValue) { return argInt (message, 0, defaultValue) > 0 ? 1.0f : 0.0f; };

    if (word == "run")
    {
        if (transport)
            setParam (P::running, message.isEmpty() || argInt (message, 0, 1) != 0 ? 1.0f : 0.0f);
    }
    else if (word == "pause")
    {
        if (transport)
            setParam (P::running, 0.0f);
    }
    else if (word == "reset")
    {
        if (transport)
            processor.requestReset();
    }
    else if (word == "jump")
    {
        if (transport)
            handleJump (message);
    }
    else if (! settings)
    {
        return;
    }
    else if (word == "frameRate")
    {
        setParam (P::frameRate, (float) clampRateIndex (argInt (message, 0, kDefaultRateIndex)));
    }
    else if (word == "level")
    {
        // Only the parameter's own range limits the level.
        setParam (P::outputLevelDb, argFloat (message, 0, 0.0f));
    }
    else if (word == "language")
    {
        setParam (P::language, isOn (1));
    }
    else if (word == "theme")
    {
        setParam (P::darkTheme, isOn (1));
    }
    else if (word == "mtcOutput")
    {
        setParam (P::mtcOutput, isOn (1));
    }
    else if (word == "jamSync")
    {
        setParam (P::jamSync, isOn (0));
    }
    else if (word == "jamSyncSource")
    {
        setParam (P::jamSyncSource, (float) juce::jlimit (0, 2, argInt (message, 0, 0)));
    }
}

void OscManager::setParam (const juce::String& paramID, float value)
{
    // Through the parameter itself, so the audio thread sees the change at
    // once and the host hears of it as one gesture. (Writing the tree's stored
    // value instead can be dropped as "no change" while that copy is stale.)
    auto* param = processor.parameters.getParameter (paramID);

    if (param == nullptr)
        return;

    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 (value));
    param->endChangeGesture();
}

void OscManager::handleJump (const juce::OSCMessage& message)
{
    const int row = clampRateIndex (paramToInt (processor.readParam (P::frameRate)));
    const auto& rate = frameRateRow (row);

    const int hours = limitHours (argInt (message, 0, 0));
    const int minutes = limitMinutesOrSeconds (argInt (message, 1, 0));
    const int seconds = limitMinutesOrSeconds (argInt (message, 2, 0));
    const int frames = juce::jlimit (0, rate.nominalFps - 1, argInt (message, 3, 0));

    processor.requestJump (timecodeToFrames (hours, minutes, seconds, frames, rate));
}

void OscManager::handleTimecodeInput (const juce::StringArray& parts, const juce::OSCMessage& message)
{
    const auto& format = getOscTcFormatTable()[(size_t) clampOscFormatIndex (config.formatIndex)];
    const int style = effectiveOscStyle (format);

    if (parts.size() < (style == oscStylePerField ? 4 : 3))
        return;

    const auto& word = parts[2];

    if (style == oscStylePerField)
    {
        if (word == "timecode")
            handleFieldTimecode (parts[3], message);
        return;
    }

    if (word == "frameRate")
    {
        processor.oscPublishRateIndex (clampRateIndex (argInt (message, 0, kDefaultRateIndex)));
    }
    else if (style == oscStyleLocateText)
    {
        if (word == "time" || word == "locate")
            handleLocateText (message);
    }
    else if (word == "timecode" && message.size() >= 4)
    {
        storeAndPublish (limitHours (argInt (message, 0, 0)),
                         limitMinutesOrSeconds (argInt (message, 1, 0)),
                         limitMinutesOrSeconds (argInt (message, 2, 0)),
                         limitReceivedFrames (argInt (message, 3, 0)));
    }
}

void OscManager::handleFieldTimecode (const juce::String& field, const juce::OSCMessage& message)
{
    if (field == "rate")
    {
        processor.oscPublishRateIndex (clampRateIndex (argInt (message, 0, kDefaultRateIndex)));
        return;
    }

    const int value = argInt (message, 0, 0);
    int fieldBit = 0;

    if (field == "hour")        { rxHours = limitHours (value);              fieldBit = 1; }
    else if (field == "minute") { rxMinutes = limitMinutesOrSeconds (value); fieldBit = 2; }
    else if (field == "second") { rxSeconds = limitMinutesOrSeconds (value); fieldBit = 4; }
    else if (field == "frame")  { rxFrames = limitReceivedFrames (value);    fieldBit = 8; }
    else                        return;

    tdFieldMask |= fieldBit;

    // A time is published once all four fields have arrived since the last one.
    if (tdFieldMask == 15)
    {
        tdFieldMask = 0;
        publishReceivedTime();
    }
}

void OscManager::handleLocateText (const juce::OSCMessage& message)
{
    if (message.isEmpty() || ! message[0].isString())
        return;

    // The receiver's screen lets only valid UTF-8 through; a message from
    // anywhere else is checked too, since trimming invalid UTF-8 reads past
    // its end. Treated as a missing argument.
    const auto* raw = message[0].getString().toRawUTF8();

    if (! isValidUtf8 (raw, std::strlen (raw)))
        return;

    const auto text = message[0].getString().trim().replaceCharacters (".;", "::");

    juce::StringArray segments;
    if (text.isNotEmpty())
        segments.addTokens (text, ":", {});

    if (segments.size() < 3)
        return;

    int values[4] = { 0, 0, 0, 0 };

    for (int i = 0; i < segments.size(); ++i)
    {
        int value = 0;
        if (! parseDigits (segments[i], value))
            return;

        if (i < 4)
            values[i] = value;
    }

    storeAndPublish (limitHours (values[0]), limitMinutesOrSeconds (values[1]),
                     limitMinutesOrSeconds (values[2]), limitReceivedFrames (values[3]));
}

void OscManager::storeAndPublish (int hours, int minutes, int seconds, int frames)
{
    rxHours = hours;
    rxMinutes = minutes;
    rxSeconds = seconds;
    rxFrames = frames;
    publishReceivedTime();
}

void OscManager::publishReceivedTime()
{
    // Frames beyond the received rate's last label would wrap in the packed
    // word's five bits (frame 33 would jam to frame 1): keep them on the last one.
    const int lastFrame = frameRateRow (processor.oscPublishedRateIndex()).nominalFps - 1;
    processor.oscPublishTimecode (rxHours, rxMinutes, rxSeconds, juce::jmin (rxFrames, lastFrame));
}

} // namespace Ltc
