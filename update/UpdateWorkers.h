#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace Ltc
{

// The update workers of one run of the framework in this module. Each worker
// holds a shared pointer to it, so it outlives them; closing it cancels their
// requests, stops their hand-over to the message thread and waits for them to
// end, so that no worker is left running in code that is about to be unloaded.
class UpdateWorkers
{
public:
    // Message thread: counts a worker about to be started; false once closed.
    bool begin();

    // Message thread: takes back a begin() whose thread could not be started.
    void abandonBegin();

    // Worker thread, its last step: the count drops now, but waiters see it
    // only once the thread has left this module's code for good.
    void endAtThreadExit();

    // Worker thread: makes the request's stream cancellable, before it
    // connects; false once closed (the request must not be made then).
    bool attach (juce::WebInputStream& stream);
    void detach (juce::WebInputStream& stream);

    // Watchdog of one request: returns once the stream is detached or the
    // workers are closed, and cancels the stream if the deadline passes first.
    void cancelAtDeadline (juce::WebInputStream& stream, std::chrono::steady_clock::time_point deadline);

    // Worker thread: queues the call on the message thread, unless closed or
    // there is no message manager; otherwise the call is dropped.
    void handOver (std::function<void()> call);

    bool isClosed() const;

    // Any thread: refuses new work and hand-overs from now on, cancels every
    // open request and waits up to waitMs for the running workers to end.
    // True when none is left.
    bool close (int waitMs);

private:
    // What an ending worker touches once it has left this module's code: the
    // runtime releases this lock and then wakes this condition's waiters, and
    // a close() may return in between. Never freed, so that both outlive any
    // set of workers and the module itself (one per load of the module).
    struct ThreadEnds
    {
        std::mutex lock;
        std::condition_variable ended;
    };

    static ThreadEnds& threadEnds();

    mutable std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
    int running = 0;   // guarded by threadEnds().lock, not by this one
    std::set<juce::WebInputStream*> streams;

    // Tests count the running workers through this (tests/support/UpdateTestAccess.h).
    friend struct UpdateWorkersTestAccess;
};

// The workers of the current run (message thread), created on first use. When
// the framework shuts down, or the module is unloaded, they are closed.
std::shared_ptr<UpdateWorkers> currentUpdateWorkers();

// What the framework's shutdown and the module's unload do: closes the current
// workers, waiting up to waitMs; the next check starts with a fresh set. True
// when no worker was left running.
bool shutDownUpdateWorkers (int waitMs);

} // namespace Ltc
