#pragma once

// A fresh folder in the system's temporary folder for one test.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace TestSupport
{

// Made at once under a random name (mkdtemp), so tests that CTest runs side
// by side never pick the same folder: a name found free and then created
// leaves a moment in which another process takes it too.
inline juce::File makeTempFolder (const char* prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (juce::String (prefix) + "_XXXXXX")
                    .getFullPathName()
                    .toStdString();

    if (mkdtemp (path.data()) == nullptr)
        return {};

    return juce::File (path);
}

} // namespace TestSupport
