#pragma once

#include "update/UpdateWorkers.h"

namespace Ltc
{

constexpr int kUpdateConnectionTimeoutMs = 8000;
constexpr int kUpdateRedirectsToFollow = 3;

// Bound on the whole request, connecting and transfer together, so that a
// server that never finishes its answer cannot keep a worker alive.
constexpr int kUpdateRequestDeadlineMs = 30000;

// Worker thread: an HTTP GET of the address (the parameters in the address).
// Gives the whole body as text, or false when there is no answer: no
// connection, the workers closed, the deadline passed, the transfer stopped
// early, or a body longer than kMaxJsonBytes.
bool fetchUpdateAnswer (UpdateWorkers& workers, const juce::String& address, int deadlineMs, juce::String& body);

} // namespace Ltc
