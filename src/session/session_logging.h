#pragma once

#include <QLoggingCategory>

// The logging areas of the session engine, its persistence and strict-mode guard; host/logging.h says how lines are tagged.
Q_DECLARE_LOGGING_CATEGORY(lcTimer)
Q_DECLARE_LOGGING_CATEGORY(lcStrictMode)
Q_DECLARE_LOGGING_CATEGORY(lcLifecycle)
Q_DECLARE_LOGGING_CATEGORY(lcStats)
