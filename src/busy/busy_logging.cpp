/*
 * Defines the lcBusy logging category under the name quorvel.busy.
 */
#include "busy/busy_logging.h"

Q_LOGGING_CATEGORY(lcBusy, "quorvel.busy")
