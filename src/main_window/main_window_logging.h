#pragma once

#include <QLoggingCategory>

// The logging areas of the main window, its window manager and the break overlays; host/logging.h says how lines are tagged.
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
Q_DECLARE_LOGGING_CATEGORY(lcBreakOverlay)
