#include "update/UpdateWorkers.h"

#include <juce_events/juce_events.h>

#if ! JUCE_WINDOWS
 #include <dlfcn.h>
#endif

namespace Ltc
{

UpdateWorkers::ThreadEnds& UpdateWorkers::threadEnds()
{
    static auto* const ends = new ThreadEnds();
    return *ends;
}

bool UpdateWorkers::begin()
{
    const std::lock_guard<std::mutex> l (lock);

    if (closed)
        return false;

    const std::lock_guard<std::mutex> e (threadEnds().lock);
    ++running;
    return true;
}

void UpdateWorkers::abandonBegin()
{
    const std::lock_guard<std::mutex> e (threadEnds().lock);
    --running;
    threadEnds().ended.notify_all();
}

void UpdateWorkers::endAtThreadExit()
{
    auto& ends = threadEnds();
    std::unique_lock<std::mutex> e (ends.lock);
    --running;

    // The lock is held until the thread has finished (thread-local clean-up
    // included) and is then released by the C++ runtime, outside this module,
    // so a waiter in close() cannot return while this thread still runs here.
    std::notify_all_at_thread_exit (ends.ended, std::move (e));
}

bool UpdateWorkers::attach (juce::WebInputStream& stream)
{
    const std::lock_guard<std::mutex> l (lock);

    if (closed)
        return false;

    streams.insert (&stream);
    return true;
}

void UpdateWorkers::detach (juce::WebInputStream& stream)
{
    const std::lock_guard<std::mutex> l (lock);
    streams.erase (&stream);
    changed.notify_all();
}

void UpdateWorkers::cancelAtDeadline (juce::WebInputStream& stream, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> l (lock);
    const auto attached = [&] { return streams.count (&stream) != 0; };

    changed.wait_until (l, deadline, [&] { return closed || ! attached(); });

    if (attached())
        stream.cancel();
}

void UpdateWorkers::handOver (std::function<void()> call)
{
    const std::lock_guard<std::mutex> l (lock);

    // Under the lock, so that close() sees either a call already queued or
    // none at all; the framework itself drops it when its loop is quitting.
    if (closed || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::MessageManager::callAsync (std::move (call));
}

bool UpdateWorkers::isClosed() const
{
    const std::lock_guard<std::mutex> l (lock);
    return closed;
}

bool UpdateWorkers::close (int waitMs)
{
    {
        const std::lock_guard<std::mutex> l (lock);
        closed = true;

        // Cancelling ends a connect or a read that is waiting for the server.
        for (auto* stream : streams)
            stream->cancel();

        changed.notify_all();
    }

    auto& ends = threadEnds();
    std::unique_lock<std::mutex> e (ends.lock);
    return ends.ended.wait_for (e, std::chrono::milliseconds (juce::jmax (0, waitMs)), [this] { return running == 0; });
}

//==============================================================================
namespace
{
    // A cancelled worker ends at once unless it is resolving a host name,
    // which nothing can interrupt.
    constexpr int kFrameworkShutdownWaitMs = 2000;
    constexpr int kModuleUnloadWaitMs = 30000;

    // Keeps this module mapped for the rest of the process, for a worker that
    // did not end in time: its code must stay where it is.
    void keepModuleLoaded()
    {
       #if ! JUCE_WINDOWS
        Dl_info info {};

        if (dladdr (reinterpret_cast<void*> (&keepModuleLoaded), &info) != 0 && info.dli_fname != nullptr)
            dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
       #endif
    }

    struct CurrentWorkers
    {
        std::mutex lock;
        std::shared_ptr<UpdateWorkers> workers;
        bool shutdownHookInstalled = false;
    };

    // Never destroyed, so that the hooks below find it whatever the order in
    // which the framework and the module are torn down.
    CurrentWorkers& current = *new CurrentWorkers();

    // Destroyed when the module is unloaded, or the process ends, without the
    // framework having shut down first.
    struct ModuleUnloadHook
    {
        ~ModuleUnloadHook() { shutDownUpdateWorkers (kModuleUnloadWaitMs); }
    };

    ModuleUnloadHook moduleUnloadHook;

    // Deleted by the framework when it shuts down (the host has released the
    // last plug-in object), before its message manager goes away.
    struct FrameworkShutdownHook final : public juce::DeletedAtShutdown
    {
        ~FrameworkShutdownHook() override
        {
            {
                const std::lock_guard<std::mutex> l (current.lock);
                current.shutdownHookInstalled = false;
            }

            if (! shutDownUpdateWorkers (kFrameworkShutdownWaitMs))
                keepModuleLoaded();
        }
    };
}

std::shared_ptr<UpdateWorkers> currentUpdateWorkers()
{
    bool installHook = false;
    std::shared_ptr<UpdateWorkers> result;

    {
        const std::lock_guard<std::mutex> l (current.lock);

        if (current.workers == nullptr)
            current.workers = std::make_shared<UpdateWorkers>();

        installHook = ! current.shutdownHookInstalled;
        current.shutdownHookInstalled = true;
        result = current.workers;
    }

    if (installHook)
        new FrameworkShutdownHook();   // owned by the framework's shutdown list

    return result;
}

// Forgets the current workers before closing them. Workers left running keep
// their set alive past this point, as it must outlive their threads.
bool shutDownUpdateWorkers (int waitMs)
{
    std::shared_ptr<UpdateWorkers> closing;

    {
        const std::lock_guard<std::mutex> l (current.lock);
        closing = std::move (current.workers);
    }

    if (closing == nullptr || closing->close (waitMs))
        return true;

    new std::shared_ptr<UpdateWorkers> (closing);   // deliberately never freed
    return false;
}

} // namespace Ltc
