#pragma once

// The stand-in update server (tests/support/update_server.py) on 127.0.0.1,
// for the unit tests and for the test host, which runs the bundle against it.

#include "support/MessageLoop.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport
{

// Sets (or, with nullptr, removes) an environment variable for its lifetime.
class ScopedEnv
{
public:
    ScopedEnv (const char* nameIn, const char* value) : name (nameIn)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnv()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnv)
};

// The stand-in update server, started for one test and killed after it.
class UpdateServer
{
public:
    // port 0 takes any free port; another waits until that port is free.
    UpdateServer (const juce::File& workDir, const juce::File& stateFile, int portToUse = 0)
        : control (workDir.getChildFile ("server-control.json")),
          log (workDir.getChildFile ("server-log.jsonl"))
    {
        const juce::String python (TCT_PYTHON);
        const auto script = juce::File (TCT_TEST_DATA_DIR).getSiblingFile ("support").getChildFile ("update_server.py");

        if (! process.start (juce::StringArray { python.isNotEmpty() ? python : juce::String ("python3"),
                                                 script.getFullPathName(),
                                                 "--control", control.getFullPathName(),
                                                 "--log", log.getFullPathName(),
                                                 "--state", stateFile.getFullPathName(),
                                                 "--port", juce::String (portToUse) },
                             juce::ChildProcess::wantStdOut))
            return;

        juce::String line;
        char c = 0;

        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line << c;

        if (line.startsWith ("PORT "))
            port = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    }

    ~UpdateServer()
    {
        process.kill();
        process.waitForProcessToFinish (5000);
    }

    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (port); }

    // Chooses the answers from now on: fields as update_server.py describes.
    void setControl (const juce::var& fields) { control.replaceWithText (juce::JSON::toString (fields, true)); }

    void answer (const juce::String& body, int status = 200, const juce::String& contentType = "application/json")
    {
        setControl (object ({ { "body", body }, { "status", status }, { "content_type", contentType } }));
    }

    void setMode (const juce::String& mode) { setControl (object ({ { "mode", mode } })); }

    // Logged events of one kind ("request" or "disconnected"), oldest first.
    std::vector<juce::var> events (const juce::String& kind) const
    {
        std::vector<juce::var> result;
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());

        for (const auto& line : lines)
        {
            const auto entry = juce::JSON::parse (line);

            if (entry.getProperty ("event", {}).toString() == kind)
                result.push_back (entry);
        }

        return result;
    }

    std::vector<juce::var> requests() const { return events ("request"); }

    bool waitForEvents (const juce::String& kind, size_t count, int timeoutMs = 10000) const
    {
        return TestSupport::pumpUntil ([&] { return events (kind).size() >= count; }, timeoutMs);
    }

    static juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
    {
        juce::DynamicObject::Ptr o (new juce::DynamicObject());

        for (const auto& m : members)
            o->setProperty (m.first, m.second);

        return juce::var (o.get());
    }

    int port = 0;

private:
    juce::File control, log;
    juce::ChildProcess process;
};

} // namespace TestSupport
