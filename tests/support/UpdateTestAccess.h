#pragma once

// Reaches the private state of the update checker's classes from a test (each
// class names its struct here a friend). One definition for every test file:
// keep additions here.

#include "update/UpdateState.h"
#include "update/UpdateWorkers.h"

#include <mutex>

namespace Ltc
{

struct UpdateStateTestAccess
{
    // Drops what the process keeps in memory after a write that failed, so
    // that the file is the state again.
    static void forgetUnsaved() { UpdateState::keepUnsaved ({}); }
};

struct UpdateWorkersTestAccess
{
    // Workers begun and not yet ended, as close() counts them.
    static int numRunning (const UpdateWorkers& workers)
    {
        const std::lock_guard<std::mutex> e (UpdateWorkers::threadEnds().lock);
        return workers.running;
    }
};

} // namespace Ltc
