/*
 * Defines the lcLegal logging category that the information window's warnings use.
 */
#include "info_window/info_logging.h"

Q_LOGGING_CATEGORY(lcLegal, "quorvel.legal")
