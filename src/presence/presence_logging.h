#pragma once

#include <QLoggingCategory>

// The logging area of presence (sources in use, absences, returns); host/logging.h says how lines
// are tagged.
Q_DECLARE_LOGGING_CATEGORY(lcPresence)
