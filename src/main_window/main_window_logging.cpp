/*
 * Defines the window and break-overlay logging categories declared in the header.
 */
#include "main_window/main_window_logging.h"

Q_LOGGING_CATEGORY(lcWindow, "quorvel.window")
Q_LOGGING_CATEGORY(lcBreakOverlay, "quorvel.break-overlay")
