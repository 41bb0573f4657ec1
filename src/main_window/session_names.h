#pragma once

#include "session/session_engine.h"
#include "session/session_ports.h"
#include "session/state_store.h"

// The session's names the main window's code works with, so its files read as the session's
// own do.
namespace quorvel::main_window {

using model::BreakPlan;
using session::LoadedState;
using session::Phase;
using session::RoutinePlayerPort;
using session::SessionEngine;
using session::SessionView;
using session::SessionWindows;
using session::StateStore;

}  // namespace quorvel::main_window
