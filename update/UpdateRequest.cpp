#include "update/UpdateRequest.h"

#include "update/BoundedJson.h"

#include <optional>
#include <system_error>
#include <thread>

namespace Ltc
{
namespace
{
    // Reads until the end of the data, a failure or one byte past the bound.
    // The stream's state is not asked here: another thread may cancel it
    // until it is detached, and only its connect and read are safe from that.
    std::optional<juce::MemoryBlock> readUpToBound (juce::WebInputStream& stream)
    {
        if (! stream.connect (nullptr))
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

        return received.getMemoryBlock();
    }
}

bool fetchUpdateAnswer (UpdateWorkers& workers, const juce::String& address, int deadlineMs, juce::String& body)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMs);

    // Built as juce::URL::createInputStream builds a GET with the parameters
    // in the address, but held here so that it can be cancelled while it
    // connects or reads. The framework makes it with libcurl, which keeps
    // cancelling and reading apart under one lock of the stream's own.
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

    const auto answer = readUpToBound (stream);

    workers.detach (stream);

    // A transfer that failed or was cancelled part-way (a broken chunk, a
    // body cut short of its length, the deadline) gives no answer, whatever
    // it delivered before.
    const bool whole = ! stream.isError() && stream.isExhausted();

    if (watchdog.joinable())
        watchdog.join();

    if (! answer.has_value() || ! whole || std::chrono::steady_clock::now() >= deadline || workers.isClosed())
        return false;

    body = juce::String::createStringFromData (answer->getData(), (int) answer->getSize());
    return true;
}

} // namespace Ltc
