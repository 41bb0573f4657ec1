#pragma once

#include "host/window_system.h"

namespace quorvel::host {

inline constexpr char kMainWindowLabel[] = "main";
inline constexpr char kBreakOverlayPrefix[] = "break-overlay-";

// The main window as the host creates it at start: fixed 760 × 670, not resizable or
// maximisable, minimisable and closable, with a transparent background so the compact timer can
// be drawn without a frame.
WindowSpec mainWindowSpec();

}  // namespace quorvel::host
