#pragma once

#include "host/command_bridge.h"

#include <functional>

namespace quorvel::host {

// How `exit_app` ends the process. The defaults end the running event loop with exit code 0,
// or, when no loop can take the request, run the clean-up and end the process at once.
struct ExitControl {
    // Asks the event loop to end with exit code 0; returns false when it cannot be reached.
    std::function<bool()> requestEventLoopExit;
    // Clean-up before ending the process directly.
    std::function<void()> cleanup;
    // Ends the process at once with the given code.
    std::function<void(int)> terminate;

    static ExitControl forRunningApplication();
};

// Ends the process with exit code 0 as `control` says: through the event loop when it can take
// the request, otherwise by running the clean-up and ending the process at once.
void endProcess(const ExitControl& control);

// Registers `exit_app`, `load_persisted_json` and `save_persisted_json`.
void registerHostCommands(CommandBridge& bridge, ExitControl exitControl);

}  // namespace quorvel::host
