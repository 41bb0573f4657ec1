/*
 * Guards quitting with three flags. `m_confirmationOpen` keeps a second request from opening
 * another question, `m_quitting` lets `quit` run its steps once, and `m_closeAllowed` lets the
 * main window close from then on. A strict break turns a request, or the page's unload, into a
 * recorded bypass attempt instead. `quit` stops the session, saves, lets the windows go and sends
 * the exit command; the process is ended directly only when that command fails.
 */
#include "session/quit_flow.h"

#include "host/logging.h"
#include "session/session_logging.h"

namespace quorvel::session {

QuitFlow::QuitFlow(StrictModeGuard& strict, host::BridgeClient bridge, QObject* context,
                   Hooks hooks)
    : m_strict(strict), m_bridge(bridge), m_context(context), m_hooks(std::move(hooks)) {}

void QuitFlow::request(const QString& source) {
    if (m_quitting || m_confirmationOpen) return;
    if (m_strict.isStrictBreak()) {
        m_strict.recordBypassAttempt(source, QString::fromLatin1(StrictModeGuard::kQuitting));
        return;
    }
    m_confirmationOpen = true;
    qCDebug(lcApp).noquote() << "quit requested from" << source;
    SessionView* view = m_hooks.view ? m_hooks.view() : nullptr;
    // With no screens to ask on, the request quits at once without a question.
    if (!view) {
        m_confirmationOpen = false;
        quit();
        return;
    }
    view->askQuitConfirmation([this, source](bool confirmed) {
        m_confirmationOpen = false;
        if (!confirmed) {
            if (m_hooks.declined) m_hooks.declined(source);
            return;
        }
        // A break may have become strict while the question was open, so the check runs again
        // after a "Yes", recorded under a separate source.
        if (m_strict.isStrictBreak()) {
            m_strict.recordBypassAttempt(source + QStringLiteral("-post-confirmation"),
                                         QString::fromLatin1(StrictModeGuard::kQuitting));
            return;
        }
        quit();
    });
}

void QuitFlow::quit() {
    if (m_quitting) return;
    if (SessionView* view = m_hooks.view ? m_hooks.view() : nullptr) {
        // The screens stop offering quit before the session is torn down.
        view->cancelHoldToQuit();
        view->setQuitEnabled(false);
    }
    m_quitting = true;
    m_closeAllowed = true;

    if (m_hooks.stopSession) m_hooks.stopSession();
    if (m_hooks.save) m_hooks.save();
    if (m_hooks.prepareWindowsForExit) m_hooks.prepareWindowsForExit();
    sendExit();
}

void QuitFlow::sendExit() {
    m_bridge.invoke(
        QStringLiteral("exit_app"), Json::object(),
        [this](host::BridgeReply reply) {
            if (reply.ok) return;
            // The document has been saved before the request; the process ends all the same,
            // with nothing left running that could draw into half torn-down windows.
            qCCritical(lcApp).noquote() << "exit_app failed, ending the process:" << reply.error;
            if (m_hooks.endProcess) m_hooks.endProcess();
        },
        m_context);
}

bool QuitFlow::onCloseRequested() {
    // Once quitting, closes pass; otherwise the close is cancelled and goes through `request`,
    // which asks or is refused.
    if (m_closeAllowed || m_quitting) return true;
    request(QStringLiteral("window-close"));
    return false;
}

bool QuitFlow::onPageAboutToUnload() {
    bool allow = true;
    if (m_strict.isStrictBreak()) {
        m_strict.recordBypassAttempt(QStringLiteral("beforeunload"),
                                     QString::fromLatin1(StrictModeGuard::kGeneral));
        allow = false;
    }
    // The save runs whether or not the unload is refused.
    if (m_hooks.save) m_hooks.save();
    return allow;
}

}  // namespace quorvel::session
