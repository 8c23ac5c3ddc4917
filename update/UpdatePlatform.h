#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Ltc
{

// What the update alert shows.
struct UpdateAlertContent
{
    juce::String title;
    juce::String message;
    juce::String downloadButton;
    juce::String laterButton;
};

// Result values the alert reports: the download button, the later button, and
// every other way of dismissing it (Escape, closing the window).
enum UpdateAlertResult
{
    updateAlertDismissed = 0,
    updateAlertDownload = 1,
    updateAlertLater = 2
};

// The two places where the update check meets the desktop: the alert and the
// web browser. A check uses the one its UpdateEnvironment names: the desktop
// version in the plug-in, recorders in tests.
class UpdatePlatform
{
public:
    virtual ~UpdatePlatform() = default;

    // Shows the alert without blocking; onResult is called once, on the message
    // thread, with an UpdateAlertResult value.
    virtual void showAlert (const UpdateAlertContent& content, std::function<void (int)> onResult) = 0;

    // Opens the address in the user's web browser, without a shell in between.
    virtual void openInBrowser (const juce::String& address) = 0;
};

// The desktop version: a framework alert window and the system's "xdg-open".
std::unique_ptr<UpdatePlatform> createDesktopUpdatePlatform();

} // namespace Ltc
