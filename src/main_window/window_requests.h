#pragma once

// How the window manager and its parts make window requests: the main window's label, and
// every failed request logged as "[window] <operation> failed <error>".

#include "host/logging.h"
#include "main_window/main_window_logging.h"
#include "host/window_definitions.h"
#include "host/window_system.h"

#include <QString>
#include <optional>

namespace quorvel::main_window {

inline const QString kMainWindowLabel = QString::fromLatin1(host::kMainWindowLabel);

// Logs a failed request; returns whether it succeeded.
inline bool logRequest(const QString& operation, const host::Status& status) {
    if (!status)
        qCCritical(lcWindow).noquote() << operation + QStringLiteral(" failed") << status.error;
    return status.ok;
}

// The value of a query; nothing (and a log line) when it failed.
template <typename T>
std::optional<T> logQuery(const QString& operation, const host::Result<T>& result) {
    if (!result) {
        qCCritical(lcWindow).noquote() << operation + QStringLiteral(" failed") << result.error;
        return std::nullopt;
    }
    return result.value;
}

}  // namespace quorvel::main_window
