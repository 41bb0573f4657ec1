/*
 * Defines the widget kit's lcUi logging category under the name quorvel.ui.
 */
#include "ui_common/ui_logging.h"

Q_LOGGING_CATEGORY(lcUi, "quorvel.ui")
