#pragma once

// How the editor reads and writes the processor's parameters, in one place.

#include "engine/PluginProcessor.h"

namespace Ltc::EditorParameters
{

inline bool isOn (const TessmarLTCGeneratorAudioProcessor& p, const char* id) { return paramIsOn (p.readParam (id)); }

inline int intValue (const TessmarLTCGeneratorAudioProcessor& p, const char* id) { return paramToInt (p.readParam (id)); }

// The frame-rate row the generator's frameRate parameter chooses.
inline int generatorRow (const TessmarLTCGeneratorAudioProcessor& p) { return clampRateIndex (intValue (p, ParamIds::frameRate)); }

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
