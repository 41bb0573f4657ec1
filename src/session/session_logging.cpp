/*
 * Defines the session's logging categories for timer, strict-mode, lifecycle and statistics lines.
 */
#include "session/session_logging.h"

Q_LOGGING_CATEGORY(lcTimer, "quorvel.timer")
Q_LOGGING_CATEGORY(lcStrictMode, "quorvel.strict-mode")
Q_LOGGING_CATEGORY(lcLifecycle, "quorvel.lifecycle")
Q_LOGGING_CATEGORY(lcStats, "quorvel.stats")
