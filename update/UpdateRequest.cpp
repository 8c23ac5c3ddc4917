#include "update/UpdateRequest.h"

#include "update/BoundedJson.h"

#include <optional>
#include <system_error>
#include <thread>

namespace Ltc
{
namespace
{
    std::optional<juce::MemoryBlock> readWholeAnswer (juce::WebInputStream& stream)
    {
        if (! stream.connect (nullptr) || stream.isError())
            return {};

        juce::MemoryOutputStream received;
        char buffer[4096];

        for (;;)
        {
            const auto room = (int) (kMaxJsonBytes + 1 - (int) received.getDataSize());
            const auto numRead = stream.read (buffer, juce::jmin ((int) sizeof (buffer), room));

            if (numRead <= 0)
                break;

            received.write (buffer, (size_t) numRead);

            if (received.getDataSize() > (size_t) kMaxJsonBytes)
                return {};
        }

        // A read that gave nothing before the end of the data was a time-out.
        if (! stream.isExhausted())
            return {};

        return received.getMemoryBlock();
    }
}

bool fetchUpdateAnswer (UpdateWorkers& workers, const juce::String& address, int deadlineMs, juce::String& body)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMs);

    // Built as juce::URL::createInputStream builds a GET with the parameters
    // in the address, but held here so that it can be cancelled while it
    // connects or reads.
    juce::WebInputStream stream (juce::URL (address), false);
    stream.withConnectionTimeout (kUpdateConnectionTimeoutMs)
          .withNumRedirectsToFollow (kUpdateRedirectsToFollow);

    if (! workers.attach (stream))
        return false;

    std::thread watchdog;

    try
    {
        watchdog = std::thread ([&workers, &stream, deadline] { workers.cancelAtDeadline (stream, deadline); });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: only the framework's own time-outs bound this request.
    }

    const auto answer = readWholeAnswer (stream);

    workers.detach (stream);

    if (watchdog.joinable())
        watchdog.join();

    if (! answer.has_value() || std::chrono::steady_clock::now() >= deadline || workers.isClosed())
        return false;

    body = juce::String::createStringFromData (answer->getData(), (int) answer->getSize());
    return true;
}

} // namespace Ltc
