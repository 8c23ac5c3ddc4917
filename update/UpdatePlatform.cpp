#include "update/UpdatePlatform.h"

#include "ui/UiFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace Ltc
{
namespace
{
    // The alert lays its text out when it is built, so our faces (Chinese
    // among them) are installed first, and stay while it is shown: it may
    // outlive every editor.
    class UpdateAlertWindow final : private UiFonts::Scope,
                                    public juce::AlertWindow
    {
    public:
        explicit UpdateAlertWindow (const UpdateAlertContent& content)
            : juce::AlertWindow (content.title, content.message, juce::MessageBoxIconType::InfoIcon)
        {
        }
    };

    // The alerts on screen. The framework deletes this when it shuts down
    // (the last plug-in instance has gone and the host may unload the module
    // next): any alert still open is closed then, its callback never run, so
    // nothing of the update check stays on screen or runs afterwards.
    class OpenAlerts final : public juce::DeletedAtShutdown
    {
    public:
        static void add (juce::Component& alert)
        {
            if (instance == nullptr)
                instance = new OpenAlerts();

            auto& alerts = instance->alerts;
            alerts.erase (std::remove_if (alerts.begin(), alerts.end(), [] (const auto& a) { return a == nullptr; }),
                          alerts.end());
            alerts.emplace_back (&alert);
        }

        ~OpenAlerts() override
        {
            instance = nullptr;

            for (auto& alert : alerts)
                delete alert.getComponent();
        }

    private:
        OpenAlerts() = default;

        std::vector<juce::Component::SafePointer<juce::Component>> alerts;
        static inline OpenAlerts* instance = nullptr;
    };

    class DesktopUpdatePlatform final : public UpdatePlatform
    {
    public:
        void showAlert (const UpdateAlertContent& content, std::function<void (int)> onResult) override
        {
            // Our own window rather than the framework's two-button box, which
            // reports the second button and Escape alike.
            auto* alert = new UpdateAlertWindow (content);
            alert->addButton (content.downloadButton, updateAlertDownload, juce::KeyPress (juce::KeyPress::returnKey));
            alert->addButton (content.laterButton, updateAlertLater);
            alert->setEscapeKeyCancels (true);   // Escape and the close button report 0
            OpenAlerts::add (*alert);
            alert->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
        }

        void openInBrowser (const juce::String& address) override
        {
            forgetFinishedLaunches();

            // An argument list runs the program directly (fork and exec), so
            // nothing in the address is ever read by a shell.
            auto process = std::make_unique<juce::ChildProcess>();

            if (process->start (juce::StringArray { "xdg-open", address }, 0))
                launched.push_back (std::move (process));
        }

    private:
        // Kept until they have ended, so that each one is reaped.
        void forgetFinishedLaunches()
        {
            launched.erase (std::remove_if (launched.begin(), launched.end(),
                                            [] (const auto& p) { return ! p->isRunning(); }),
                            launched.end());
        }

        std::vector<std::unique_ptr<juce::ChildProcess>> launched;
    };
}

std::unique_ptr<UpdatePlatform> createDesktopUpdatePlatform()
{
    return std::make_unique<DesktopUpdatePlatform>();
}

} // namespace Ltc
