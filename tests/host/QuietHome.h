#pragma once

// HOME and XDG_CONFIG_HOME in a temporary folder whose update-state file
// records a check made just now, so a hosted editor starts no update request
// and shows no alert. Both are restored afterwards.
#include <juce_core/juce_core.h>
#include "support/TempFolder.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestHost
{

class QuietHome
{
public:
    QuietHome()
    {
        dir.createDirectory();
        remember ("HOME", dir);
        remember ("XDG_CONFIG_HOME", dir.getChildFile (".config"));

        const auto state = dir.getChildFile (".config").getChildFile ("Tessmar Timecode Tool").getChildFile ("update-check.json");
        state.getParentDirectory().createDirectory();
        state.replaceWithText ("{\"lastCheckMs\": " + juce::String (juce::Time::currentTimeMillis()) + ", \"ignoredVersion\": \"\"}");
    }

    ~QuietHome()
    {
        for (const auto& [name, value] : previous)
            value.has_value() ? setenv (name, value->c_str(), 1) : unsetenv (name);

        dir.deleteRecursively();
    }

private:
    void remember (const char* name, const juce::File& value)
    {
        const char* old = std::getenv (name);
        previous.push_back ({ name, old != nullptr ? std::optional<std::string> (old) : std::nullopt });
        setenv (name, value.getFullPathName().toRawUTF8(), 1);
    }

    const juce::File dir = TestSupport::makeTempFolder ("tct_host_home");
    std::vector<std::pair<const char*, std::optional<std::string>>> previous;
};

} // namespace TestHost
