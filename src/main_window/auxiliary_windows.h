#pragma once

#include "host/event_bus.h"
#include "host/window_system.h"
#include "main_window/session_access.h"
#include "model/preferences.h"

#include <QLoggingCategory>
#include <QSize>
#include <QString>

namespace quorvel::main_window {

// The windows the main window opens besides the break overlays: settings, statistics and
// information, sized from the main window's monitor, with their themes and the events
// forwarded to them. An open settings window is only focused; open statistics and information
// windows are resized and focused. Statistics get the preferences and statistics, information
// the preferences and the section.
class AuxiliaryWindows final {
public:
    // `session` is read at every request (it may be set after construction).
    AuxiliaryWindows(host::WindowSystem& windows, host::EventBus* bus,
                     const SessionAccess& session);
    AuxiliaryWindows(const AuxiliaryWindows&) = delete;
    AuxiliaryWindows& operator=(const AuxiliaryWindows&) = delete;

    void openSettingsWindow();
    void closeSettingsWindow();
    void openStatsWindow();
    // `section`: "about", "privacy", "data", "terms" or "contact".
    void openLegalWindow(const QString& section);

private:
    // The size of the monitor the main window is on, 1920 × 1080 when none is reported.
    QSize mainMonitorSize();
    // The preferences as the session holds them (the defaults before it is attached).
    model::Preferences currentPreferences() const;
    // Opens the window, or resizes (when `resizeWhenOpen`) and focuses an open one. False when
    // a new window could not be created.
    bool open(const host::WindowSpec& def, bool resizeWhenOpen, const QLoggingCategory& area);
    void emitOrSkip(const QString& label, const QString& event, const Json& payload,
                    const QLoggingCategory& area, const char* skipped);

    host::WindowSystem& m_windows;
    host::EventBus* m_bus;
    const SessionAccess& m_session;
};

}  // namespace quorvel::main_window
