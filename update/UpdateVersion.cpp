/*
 * Gives the plug-in's own version and compares two dotted versions part by part as numbers, so the
 * update check can tell whether the server offers something newer.
 */
#include "update/UpdateVersion.h"

#include "engine/DecimalText.h"

namespace Ltc
{

juce::String programVersion()
{
    return JucePlugin_VersionString;
}

bool isNewerVersion (const juce::String& latest, const juce::String& current)
{
    juce::StringArray latestParts, currentParts;
    latestParts.addTokens (latest, ".", "");
    currentParts.addTokens (current, ".", "");

    const auto numParts = juce::jmax (latestParts.size(), currentParts.size());

    for (int i = 0; i < numParts; ++i)
    {
        const auto a = i < latestParts.size() ? readDecimalInt (latestParts[i]) : 0;
        const auto b = i < currentParts.size() ? readDecimalInt (currentParts[i]) : 0;

        // Parts compare as numbers, not text: "1.10" against "1.9" gives 10 > 9 at the second
        // part, so true; "1.2" against "1.2.0" never differs, so false.
        if (a != b)
            return a > b;
    }

    return false;
}

} // namespace Ltc
