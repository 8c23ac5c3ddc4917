#pragma once

#include "update/UpdatePlatform.h"
#include "update/UpdateRequest.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Ltc
{

// What an update check meets outside itself: the server it asks, the clock
// that says whether a check is due, the bound on its request, and the desktop
// where the alert shows and the download page opens. The plug-in's own is
// defaultUpdateEnvironment() (update/UpdateChecker.h); tests build theirs.
struct UpdateEnvironment
{
    // Scheme, host and port; no path, no trailing slash.
    juce::String baseUrl;

    // Wall-clock milliseconds since 1970-01-01 UTC; asked on the message thread.
    std::function<juce::int64()> currentTimeMs = [] { return juce::Time::currentTimeMillis(); };

    // Bound on one whole request, connecting and transfer together.
    int requestDeadlineMs = kUpdateRequestDeadlineMs;

    // Kept by whoever built the environment for as long as its checks may
    // show something. A check holds it weakly, so that neither a worker
    // thread nor an alert's callback (which the platform may keep) owns it;
    // once it has gone, a check shows and opens nothing.
    std::shared_ptr<UpdatePlatform> platform;
};

} // namespace Ltc
