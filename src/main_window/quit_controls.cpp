// Quitting: the confirmation and the two-second hold on Quit (pointer or keyboard).
#include "main_window/main_window.h"

#include "main_window/compact_icon_button.h"
#include "main_window/main_window_parts.h"
#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/keyboard_activation.h"
#include "ui_common/widget_kit.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

using namespace detail;

void MainWindow::buildQuitConfirmation() {
    m_quitDialog = ui::ConfirmDialog::build(this, m_content);
    m_quitDialog.overlay->setObjectName(QStringLiteral("quit-confirm-overlay"));
    if (auto* card = m_quitDialog.overlay->findChild<QFrame*>(QStringLiteral("confirm-box"))) {
        card->setObjectName(QStringLiteral("quit-confirm-dialog"));
        ui::setAccessibleLabelledBy(card, QStringLiteral("quit-confirm-title"));
    }
    m_quitDialog.titleElement->setObjectName(QStringLiteral("quit-confirm-title"));
    m_quitDialog.titleElement->setText(QStringLiteral("Quit Quorvel?"));
    m_quitDialog.messageElement->setObjectName(QStringLiteral("quit-confirm-message"));
    m_quitDialog.messageElement->setText(
        QStringLiteral("Break enforcement will stop until you reopen the app."));
    m_quitDialog.cancelButton->setObjectName(QStringLiteral("quit-confirm-no-btn"));
    m_quitDialog.cancelButton->setText(QStringLiteral("No"));
    m_quitDialog.cancelButton->setProperty("btn-secondary", true);
    m_quitDialog.confirmButton->setObjectName(QStringLiteral("quit-confirm-yes-btn"));
    m_quitDialog.confirmButton->setText(QStringLiteral("Yes, quit"));
    // The typed-confirmation field is never used for quitting; its ids carry the dialog's
    // prefix so they stay unique on the page.
    m_quitDialog.inputFieldElement->setObjectName(QStringLiteral("quit-confirm-input-field"));
    m_quitDialog.inputLabelElement->setObjectName(QStringLiteral("quit-confirm-input-label"));
    m_quitDialog.inputElement->setObjectName(QStringLiteral("quit-confirm-input"));
    m_quitDialog.inputHintElement->setObjectName(QStringLiteral("quit-confirm-input-hint"));
    ui::setAccessibleLabelledBy(m_quitDialog.overlay, QStringLiteral("quit-confirm-title"));
    ui::repolish(m_quitDialog.overlay, true);
}

bool MainWindow::isQuitConfirmationOpen() const {
    return ui::ConfirmDialog::isOpen(m_quitDialog);
}

void MainWindow::askQuitConfirmation(std::function<void(bool)> done) {
    cancelHoldToQuit();
    ui::ConfirmDialogOptions options;
    options.title = QStringLiteral("Quit Quorvel?");
    options.message = QStringLiteral("Break enforcement will stop until you reopen the app.");
    options.cancelLabel = QStringLiteral("No");
    options.confirmLabel = QStringLiteral("Yes, quit");
    ui::ConfirmDialog::open(m_quitDialog, options, [done = std::move(done)](bool confirmed) {
        if (done) done(confirmed);
    });
}

void MainWindow::declineQuitConfirmation() {
    // The same way out as the user's "No", so the dialog puts everything back as it does then.
    if (isQuitConfirmationOpen()) m_quitDialog.cancelButton->click();
}

void MainWindow::setQuitEnabled(bool enabled) {
    if (!enabled) cancelHoldToQuit();
    m_stopButton->setEnabled(enabled);
}

void MainWindow::startHoldToQuit(const QString& source) {
    if (m_hold.isHolding() || m_model.isQuitting || isQuitConfirmationOpen() ||
        m_model.state == Phase::Break || !m_stopButton->isEnabled()) {
        return;
    }
    m_hold.start(source);
}

void MainWindow::cancelHoldToQuit() {
    m_hold.cancel();
}

bool MainWindow::handleStopButtonEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            startHoldToQuit(QString::fromLatin1(kPointerHoldSource));
            return true;  // no press look, no click
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            cancelHoldToQuit();
            return true;
        case QEvent::MouseMove: {
            // While a button is down the pressed widget keeps every pointer move and no Leave
            // arrives, so sliding off the button is seen here.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_hold.isHolding() && m_hold.source() == QLatin1String(kPointerHoldSource) &&
                !m_stopButton->rect().contains(mouse->position().toPoint())) {
                cancelHoldToQuit();
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!isActivationKey(key->key())) return false;
            // A press right after a release is the key repeating, even when the platform did
            // not mark the pair as a repeat: the hold goes on.
            m_hold.keyPressed();
            if (!key->isAutoRepeat()) startHoldToQuit(QString::fromLatin1(kKeyboardHoldSource));
            return true;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!isActivationKey(key->key())) return false;
            if (!key->isAutoRepeat()) m_hold.keyReleased();
            return true;
        }
        case QEvent::Leave:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::TouchCancel:
            if (m_hold.isHolding()) cancelHoldToQuit();
            return false;
        default:
            return false;
    }
}

}  // namespace quorvel::main_window
