#pragma once

namespace Ltc
{

// Once a day, when an editor opens: asks the update server on a worker thread
// whether a newer version exists and, if the user has not deferred it, offers
// the download page in an alert. Message thread only; returns at once.
// chinese chooses the alert's language (Simplified Chinese or English).
void checkForUpdatesIfDue (bool chinese);

} // namespace Ltc
