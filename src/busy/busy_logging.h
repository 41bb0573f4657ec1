#pragma once

#include <QLoggingCategory>

// The logging area of the busy signals (sources in use, a signal going on or off); host/logging.h
// says how lines are tagged.
Q_DECLARE_LOGGING_CATEGORY(lcBusy)
