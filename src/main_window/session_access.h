#pragma once

#include "model/preferences.h"

#include <functional>

namespace quorvel::session {
class SessionEngine;
}

namespace quorvel::main_window {

// What the window manager reads from the session and the one thing it writes back (the compact
// flag, which the engine owns). Unset members read as "sitting, not compact, no reminder, default
// preferences" and write nothing.
struct SessionAccess {
    std::function<bool()> isBreak;
    std::function<bool()> isCompactMode;
    std::function<void(bool)> setCompactMode;
    // An upcoming-break reminder text is showing.
    std::function<bool()> isReminderShowing;
    std::function<const model::Preferences&()> preferences;
    // Redraws the main window (the engine's refreshView).
    std::function<void()> redraw;

    // Everything read from and written to the engine.
    static SessionAccess of(session::SessionEngine& engine);
};

}  // namespace quorvel::main_window
