#pragma once

#include <QLoggingCategory>

// The logging areas of reminder tones and the routine player; host/logging.h says how lines are tagged.
Q_DECLARE_LOGGING_CATEGORY(lcReminder)
Q_DECLARE_LOGGING_CATEGORY(lcRoutine)
