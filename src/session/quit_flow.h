#pragma once

#include "host/command_bridge.h"
#include "session/session_ports.h"
#include "session/strict_mode_guard.h"

#include <QObject>
#include <QString>
#include <functional>

namespace quorvel::session {

// Quitting the app: the confirmation the user answers, strict mode's refusal during a break
// (before the question and again after a "Yes"), the orderly end (everything stopped, one save,
// the windows let go, the exit command), and the main window's close and unload requests.
// Once quitting has begun it is never undone, and closing is allowed from then on.
class QuitFlow {
public:
    struct Hooks {
        // The main window's screens; none quits without asking.
        std::function<SessionView*()> view;
        // The user answered "No" to the question asked for `source`.
        std::function<void(const QString& source)> declined;
        // Stops what runs in the session: reminder text, routine step, voice, sound, countdown
        // and heartbeat, break enforcer and overlays.
        std::function<void()> stopSession;
        // A save point of the session.
        std::function<void()> save;
        // Lets the main window go (closable, not full-screen, not on top).
        std::function<void()> prepareWindowsForExit;
        // Ends the process when the exit command cannot be delivered.
        std::function<void()> endProcess;
    };

    // Exit requests go over `bridge`; their replies are dropped once `context` is gone.
    QuitFlow(StrictModeGuard& strict, host::BridgeClient bridge, QObject* context, Hooks hooks);

    // Asks the user, unless a question is open or quitting has begun; refused in a strict break.
    void request(const QString& source);
    // Quits without asking.
    void quit();
    // The main window's close request; false cancels the close (and asks instead).
    bool onCloseRequested();
    // The page is about to go away; false asks to cancel (strict break). Saves in every case.
    bool onPageAboutToUnload();

    bool isQuitting() const { return m_quitting; }
    bool closeAllowed() const { return m_closeAllowed; }

private:
    void sendExit();

    StrictModeGuard& m_strict;
    host::BridgeClient m_bridge;
    QObject* m_context;
    Hooks m_hooks;
    bool m_quitting = false;
    bool m_closeAllowed = false;
    bool m_confirmationOpen = false;
};

}  // namespace quorvel::session
