/*
 * Defines the two logging categories that the header declares, with their names.
 */
#include "guidance/guidance_logging.h"

Q_LOGGING_CATEGORY(lcReminder, "quorvel.reminder")
Q_LOGGING_CATEGORY(lcRoutine, "quorvel.routine")
