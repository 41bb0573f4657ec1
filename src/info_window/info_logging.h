#pragma once

#include <QLoggingCategory>

// The logging areas of the information window; host/logging.h says how lines are tagged.
Q_DECLARE_LOGGING_CATEGORY(lcLegal)
