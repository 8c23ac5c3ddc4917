#pragma once

namespace Ltc
{

struct UpdateEnvironment;   // update/UpdateEnvironment.h

// Once a day, when an editor opens: asks the update server on a worker thread
// whether a newer version exists and, if the user has not deferred it, offers
// the download page in an alert. Message thread only; returns at once.
// chinese chooses the alert's language (Simplified Chinese or English).
void checkForUpdatesIfDue (bool chinese);

// The same check in the given environment; the entry above passes
// defaultUpdateEnvironment().
void checkForUpdatesIfDue (bool chinese, const UpdateEnvironment& environment);

// The plug-in's own environment: the update server the build names, the
// system's wall clock, kUpdateRequestDeadlineMs, and the desktop (one for the
// whole process, so that every browser it starts is reaped).
UpdateEnvironment defaultUpdateEnvironment();

} // namespace Ltc
