/*
 * Links the running copy to the desktop. The constructor builds the command-line answerer only
 * when a single-instance channel exists. start applies the autostart default on every run, then
 * acts only for a start at login, through the hooks and the options.
 */
#include "app/desktop_integration.h"

#include "host/logging.h"

#include <QCoreApplication>

namespace quorvel::app {

DesktopIntegration::DesktopIntegration(host::SingleInstance* instance, host::AppOptions& options,
                                       const host::Clock& clock, host::Scheduler& scheduler,
                                       Hooks hooks, QObject* parent)
    : QObject(parent), m_options(options), m_hooks(std::move(hooks)) {
    // With a null instance m_remote stays empty, and no request is ever answered.
    if (instance) {
        m_remote = std::make_unique<RemoteControl>(*instance, clock, scheduler, m_hooks.session);
    }
}

void DesktopIntegration::start(bool startedAtLogin) {
    host::applyAutostartDefault(host::AutostartEntry(), m_options,
                                QCoreApplication::applicationFilePath(),
                                host::AutostartEntry::installedExecutablePath());
    if (!startedAtLogin) return;
    qCInfo(lcApp) << "started at login";
    // trayShown may be unset and is checked before the call. The window goes to the tray only when
    // an icon is shown to bring it back.
    if (m_hooks.trayShown && m_hooks.trayShown()) m_hooks.hideToTray();
    if (m_options.startDayAtLogin()) m_hooks.startDay();
}

}  // namespace quorvel::app
