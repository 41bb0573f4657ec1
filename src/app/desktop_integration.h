#pragma once

#include "app/remote_control.h"
#include "host/app_options.h"
#include "host/autostart.h"
#include "host/single_instance.h"

#include <QObject>
#include <functional>
#include <memory>

// What the running copy offers the desktop beyond its windows: answers to the command line
// (RemoteControl) and the start at login (the autostart entry's default, and what a start by
// the entry does).
namespace quorvel::app {

class DesktopIntegration : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        RemoteControl::Session session;
        // A tray icon is shown.
        std::function<bool()> trayShown;
        // Leaves only the tray icon (the tray's "Show" brings the window back).
        std::function<void()> hideToTray;
        // What the "Start day" button does.
        std::function<void()> startDay;
    };

    // `instance` may be null (no channel: nothing answers the command line).
    DesktopIntegration(host::SingleInstance* instance, host::AppOptions& options,
                       const host::Clock& clock, host::Scheduler& scheduler, Hooks hooks,
                       QObject* parent = nullptr);

    // Once the session runs: makes the start-at-login entry on the installed program's first
    // run and, for a start at login, goes to the tray and starts the day when the options ask.
    void start(bool startedAtLogin);

private:
    host::AppOptions& m_options;
    Hooks m_hooks;
    std::unique_ptr<RemoteControl> m_remote;
};

}  // namespace quorvel::app
