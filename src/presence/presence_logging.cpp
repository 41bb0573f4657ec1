/*
 * Defines the presence logging category under the name quorvel.presence.
 */
#include "presence/presence_logging.h"

Q_LOGGING_CATEGORY(lcPresence, "quorvel.presence")
