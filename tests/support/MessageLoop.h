#pragma once

// Running the message loop from a test: timers, asynchronous callbacks
// (callAsync, Button::triggerClick, a text field's Return and focus loss) and
// the OSC receiver deliver only while it runs.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace TestSupport
{

// Runs the loop until the condition holds; false when it still does not hold
// after timeoutMs. Generous time-outs: the sanitizer tree is many times slower.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

// Runs the loop for a fixed time, for things that must NOT happen meanwhile.
inline void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs every message queued so far (the queue is first in, first out).
inline void flushMessages()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    pumpUntil ([done] { return *done; });
}

} // namespace TestSupport
