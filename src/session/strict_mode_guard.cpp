#include "session/strict_mode_guard.h"

#include "host/logging.h"
#include "session/session_logging.h"

namespace quorvel::session {

StrictModeGuard::StrictModeGuard(host::Scheduler& scheduler, Hooks hooks)
    : m_scheduler(scheduler), m_hooks(std::move(hooks)) {}

StrictModeGuard::~StrictModeGuard() {
    m_scheduler.cancel(m_warningTimer);
}

void StrictModeGuard::recordBypassAttempt(const QString& source, const QString& message) {
    ++m_bypassAttempts;
    qCDebug(lcStrictMode).noquote() << "blocked bypass attempt from " + source +
                                           QStringLiteral("; total=") +
                                           QString::number(m_bypassAttempts);
    m_warning = message;
    m_scheduler.cancel(m_warningTimer);
    m_warningTimer = m_scheduler.singleShot(kWarningMs, [this]() {
        m_warningTimer = 0;
        m_warning.clear();
        if (m_hooks.refresh) m_hooks.refresh();
    });
    if (m_hooks.refresh) m_hooks.refresh();
    if (m_hooks.save) m_hooks.save();
}

void StrictModeGuard::clearWarning() {
    m_scheduler.cancel(m_warningTimer);
    m_warningTimer = 0;
    m_warning.clear();
}

void StrictModeGuard::enforceSettingsLock(const QString& source) {
    if (!isStrictBreak()) return;
    qCDebug(lcStrictMode).noquote() << "settings lock enforced from " + source;
    if (m_hooks.closeSettingsWindow) m_hooks.closeSettingsWindow();
}

bool StrictModeGuard::handleStrictKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    if (!isStrictBreak()) return false;
    QString source;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool meta = modifiers & Qt::MetaModifier;
    if (key == Qt::Key_F5) {
        source = QStringLiteral("shortcut-f5");
    } else if ((ctrl || meta) && (key == Qt::Key_R || key == Qt::Key_W || key == Qt::Key_Q)) {
        const QChar letter = QChar(key).toLower();
        source = QStringLiteral("shortcut-") +
                 (ctrl ? QStringLiteral("ctrl") : QStringLiteral("meta")) + QLatin1Char('-') +
                 letter;
    } else {
        return false;
    }
    if (!autoRepeat) recordBypassAttempt(source, QString::fromLatin1(kGeneral));
    return true;
}

bool StrictModeGuard::handleContextMenuRequest() {
    if (!isStrictBreak()) return false;
    recordBypassAttempt(QStringLiteral("context-menu"), QString::fromLatin1(kGeneral));
    return true;
}

bool StrictModeGuard::mayOpenSettings() {
    if (!isStrictBreak()) return true;
    recordBypassAttempt(QStringLiteral("settings-button"), QString::fromLatin1(kSettings));
    return false;
}

void StrictModeGuard::adoptCounterReset() {
    m_bypassAttempts = 0;
    qCDebug(lcStrictMode) << "bypass counter reset from settings";
    if (m_hooks.refresh) m_hooks.refresh();
}

}  // namespace quorvel::session
