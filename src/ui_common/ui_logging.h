#pragma once

#include <QLoggingCategory>

// The logging areas of the shared widget kit; host/logging.h says how lines are tagged.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
