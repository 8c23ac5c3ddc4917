#pragma once

// How the editor reads and writes the processor's parameters, in one place.

#include "engine/PluginProcessor.h"

namespace Ltc::EditorParameters
{

// A parameter's current raw (denormalised) value, from the parameter itself:
// the tree's copy is updated by a listener that the framework calls after the
// controls' attachments, so a change callback run by an attachment (a host
// change made on the message thread) would still read the old value there.
inline float value (const TessmarLTCGeneratorAudioProcessor& p, const char* id)
{
    if (auto* param = p.parameters.getParameter (id))
        return param->convertFrom0to1 (param->getValue());

    return 0.0f;
}

inline bool isOn (const TessmarLTCGeneratorAudioProcessor& p, const char* id) { return paramIsOn (value (p, id)); }

inline int intValue (const TessmarLTCGeneratorAudioProcessor& p, const char* id) { return paramToInt (value (p, id)); }

// The frame-rate row the generator's frameRate parameter chooses.
inline int generatorRow (const TessmarLTCGeneratorAudioProcessor& p) { return clampRateIndex (intValue (p, ParamIds::frameRate)); }

// True when the windows speak Simplified Chinese rather than English.
inline bool languageIsChinese (const TessmarLTCGeneratorAudioProcessor& p) { return intValue (p, ParamIds::language) == Language::chinese; }

// The highest frame label of a row: 23, 24 or 29.
inline int frameLimit (int row) { return frameRateRow (row).nominalFps - 1; }

// Sets a parameter to a raw (denormalised) value and tells the host, through
// the parameter itself rather than the tree's value object: the tree copies
// parameter values in only every 20 to 500 ms, so a value object can still
// hold an older value equal to the new one, and then drops the write.
inline void setValue (TessmarLTCGeneratorAudioProcessor& p, const char* id, float rawValue)
{
    if (auto* param = p.parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (rawValue));
}

} // namespace Ltc::EditorParameters
