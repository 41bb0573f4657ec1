// Strict mode: what a strict break refuses, how each refused attempt is counted, shown and
// saved, and the settings lock.
#include "session/session_engine.h"

#include "host/logging.h"

namespace quorvel::session {

namespace {
constexpr qint64 kStrictWarningMs = 5000;
}  // namespace

bool SessionEngine::isStrictBreak() const {
    return m_preferences.strictMode && m_phase == Phase::Break;
}

void SessionEngine::recordBypassAttempt(const QString& source, const QString& message) {
    ++m_bypassAttempts;
    qCDebug(lcStrictMode).noquote() << "blocked bypass attempt from " + source +
                                           QStringLiteral("; total=") +
                                           QString::number(m_bypassAttempts);
    m_strictWarning = message;
    m_scheduler.cancel(m_strictWarningTimer);
    m_strictWarningTimer = m_scheduler.singleShot(kStrictWarningMs, [this]() {
        m_strictWarningTimer = 0;
        m_strictWarning.clear();
        refreshView();
    });
    refreshView();
    saveState();
}

void SessionEngine::clearStrictWarning() {
    m_scheduler.cancel(m_strictWarningTimer);
    m_strictWarningTimer = 0;
    m_strictWarning.clear();
}

void SessionEngine::enforceSettingsLock(const QString& source) {
    if (!isStrictBreak()) return;
    qCDebug(lcStrictMode).noquote() << "settings lock enforced from " + source;
    if (m_ports.windows) m_ports.windows->closeSettingsWindow();
}

bool SessionEngine::handleStrictKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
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
    if (!autoRepeat) recordBypassAttempt(source, QString::fromLatin1(kStrictGeneral));
    return true;
}

bool SessionEngine::handleContextMenuRequest() {
    if (!isStrictBreak()) return false;
    recordBypassAttempt(QStringLiteral("context-menu"), QString::fromLatin1(kStrictGeneral));
    return true;
}

bool SessionEngine::mayOpenSettings() {
    if (!isStrictBreak()) return true;
    recordBypassAttempt(QStringLiteral("settings-button"), QString::fromLatin1(kStrictSettings));
    return false;
}

void SessionEngine::onBypassCounterReset() {
    m_bypassAttempts = 0;
    qCDebug(lcStrictMode) << "bypass counter reset from settings";
    refreshView();
    saveState();
}

}  // namespace quorvel::session
