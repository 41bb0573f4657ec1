#pragma once

#include "host/clock.h"

#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>

namespace quorvel::session {

// Strict mode during a break: what it refuses, how each refused attempt is counted, shown (a
// warning for five seconds) and saved, and the settings lock.
class StrictModeGuard {
public:
    static constexpr qint64 kWarningMs = 5000;
    static constexpr const char* kGeneral = "Strict mode is active. This break cannot be bypassed.";
    static constexpr const char* kQuitting =
        "Strict mode is active. Quitting is locked until the current break ends.";
    static constexpr const char* kSettings =
        "Strict mode is active. Settings are locked during breaks.";

    struct Hooks {
        // Strict mode is on and a break runs.
        std::function<bool()> isStrictBreak;
        // Redraws the main window (the warning line).
        std::function<void()> refresh;
        // A save point of the session.
        std::function<void()> save;
        // Closes the settings window when it is open.
        std::function<void()> closeSettingsWindow;
    };

    StrictModeGuard(host::Scheduler& scheduler, Hooks hooks);
    ~StrictModeGuard();
    StrictModeGuard(const StrictModeGuard&) = delete;
    StrictModeGuard& operator=(const StrictModeGuard&) = delete;

    bool isStrictBreak() const { return m_hooks.isStrictBreak(); }

    // Counts a refused attempt from `source`, shows `message` for five seconds and saves.
    void recordBypassAttempt(const QString& source, const QString& message);
    // During a strict break: closes the settings window.
    void enforceSettingsLock(const QString& source);
    // A key press in the main window; true when strict mode swallowed it.
    bool handleStrictKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // A context-menu request; true when strict mode refused it.
    bool handleContextMenuRequest();
    // The settings button; false when strict mode refused to open the window.
    bool mayOpenSettings();

    // The warning while it shows; empty otherwise.
    const QString& warning() const { return m_warning; }
    void clearWarning();

    std::int64_t bypassAttempts() const { return m_bypassAttempts; }
    // The count kept in the state document (start-up).
    void setBypassAttempts(std::int64_t count) { m_bypassAttempts = count; }
    // The settings window zeroed the counter in the document: the count follows and the main
    // window is redrawn (the document has been saved already).
    void adoptCounterReset();

private:
    host::Scheduler& m_scheduler;
    Hooks m_hooks;
    std::int64_t m_bypassAttempts = 0;
    QString m_warning;
    host::TimerId m_warningTimer = 0;
};

}  // namespace quorvel::session
