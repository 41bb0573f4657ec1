/*
 * Wires a SessionAccess to one session engine: each member forwards a read, the compact-flag write
 * or a redraw straight to it.
 */
#include "main_window/session_access.h"

#include "session/session_engine.h"

namespace quorvel::main_window {

// Every lambda captures the engine by reference, so the engine must outlive the returned access.
SessionAccess SessionAccess::of(session::SessionEngine& engine) {
    SessionAccess access;
    access.isBreak = [&engine]() { return engine.isBreak(); };
    access.isCompactMode = [&engine]() { return engine.isCompactMode(); };
    access.setCompactMode = [&engine](bool on) { engine.setCompactMode(on); };
    access.isReminderShowing = [&engine]() {
        return !engine.upcomingBreakReminderMessage().isEmpty();
    };
    access.preferences = [&engine]() -> const model::Preferences& { return engine.preferences(); };
    access.redraw = [&engine]() { engine.refreshView(); };
    return access;
}

}  // namespace quorvel::main_window
