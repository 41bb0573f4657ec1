#pragma once

#include "host/window_system.h"

#include <QAbstractButton>
#include <QString>

// The "Back to main" button of every auxiliary window: closes this window and brings the main
// window back to the front.
namespace quorvel::ui {

// Filled in with designated initializers:
//   returnToMainWindow({.button = back, .windows = windows, .thisLabel = "stats", .source =
//   "stats"});
struct ReturnToMainWindowOptions {
    QAbstractButton* button = nullptr;  // the window's "Back to main" button
    host::WindowSystem& windows;
    QString thisLabel{};  // this window's label: "settings", "stats", "legal"
    QString source{};     // tag of the log lines: "settings", "stats" or "legal"
};

// Wires the button. On click it is disabled; this window is made closable and closed; then the
// main window is restored if minimised, shown if hidden and focused. Each failed step is logged
// as "[{source}] ..." and the next step goes on; only a failed close enables the button again
// (and leaves the main window alone) so the user can retry.
void returnToMainWindow(const ReturnToMainWindowOptions& options);

}  // namespace quorvel::ui
