#pragma once

#include "app/command_line.h"

#include <QString>
#include <cstdio>

// The command line's side: sends one request to the running copy over the single-instance
// socket and prints its answer. Blocks (each step bounded by kRemoteAnswerMs; --status --follow
// until the running copy quits) and needs no event loop, never a display.
namespace quorvel::app {

// Exit codes: 0 answered (or, with --follow, the running copy quit), 1 no copy runs (or it did
// not answer in time), 2 the running copy refused.
int runRemoteCommand(RemoteCommand command, bool json, const QString& serverName, std::FILE* out,
                     std::FILE* err);

// How long a command waits for the running copy, in all.
inline constexpr int kRemoteAnswerMs = 900;

}  // namespace quorvel::app
