#include "main_window/quit_controls.h"

#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/keyboard_activation.h"
#include "ui_common/widget_kit.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace quorvel::main_window {

namespace {

// Enter, Return and Space: the keys that operate a control.
bool isActivationKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

QuitControls::QuitControls(host::Scheduler& scheduler, const host::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_hold(scheduler, clock,
             {.showText =
                  [this](const QString& text) {
                      if (m_button) ui::setTextIfChanged(m_button, text);
                  },
              .setHolding =
                  [this](bool holding) {
                      if (m_button) ui::setClassFlag(m_button, "is-holding", holding);
                  },
              .completed = [this](const QString& source) { emit quitRequested(source); }}) {
    setObjectName(QStringLiteral("quit-controls"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_button = ui::makeButton(this, "stop-btn", HoldToQuit::restingText(), "btn-danger");
    // Enter on Quit is a hold, not a press.
    m_button->setProperty(ui::KeyboardActivation::kOwnEnterKey, true);
    m_button->setAccessibleName(QStringLiteral("Quit (hold for 2 seconds to confirm)"));
    m_button->setToolTip(QStringLiteral("Hold for 2 seconds to confirm."));
    // The hold countdown changes the text; the width stays that of the longest text, with room
    // to spare: it is measured in the theme's larger font.
    m_button->setMinimumWidth(
        QFontMetrics(theme::baseFont()).horizontalAdvance(QStringLiteral("Hold to quit 0.0s")) +
        48);
    layout->addWidget(m_button);
    // Quit has no click action: only a completed hold asks to quit (see handleButtonEvent).
}

QuitControls::~QuitControls() = default;

void QuitControls::placeConfirmation(QWidget* page, QWidget* covered) {
    m_dialogPage = page;
    m_dialogCovered = covered;
}

const ui::ConfirmDialogElements& QuitControls::confirmElements() const {
    const_cast<QuitControls*>(this)->ensureConfirmation();
    return m_dialog;
}

void QuitControls::ensureConfirmation() {
    if (m_dialog.overlay || !m_dialogPage) return;
    m_dialog = ui::ConfirmDialog::build(m_dialogPage, m_dialogCovered);
    m_dialog.overlay->setObjectName(QStringLiteral("quit-confirm-overlay"));
    if (auto* card = m_dialog.overlay->findChild<QFrame*>(QStringLiteral("confirm-box"))) {
        card->setObjectName(QStringLiteral("quit-confirm-dialog"));
        ui::setAccessibleLabelledBy(card, QStringLiteral("quit-confirm-title"));
    }
    m_dialog.titleElement->setObjectName(QStringLiteral("quit-confirm-title"));
    m_dialog.titleElement->setText(QStringLiteral("Quit Quorvel?"));
    m_dialog.messageElement->setObjectName(QStringLiteral("quit-confirm-message"));
    m_dialog.messageElement->setText(
        QStringLiteral("Break enforcement will stop until you reopen the app."));
    m_dialog.cancelButton->setObjectName(QStringLiteral("quit-confirm-no-btn"));
    m_dialog.cancelButton->setText(QStringLiteral("No"));
    m_dialog.cancelButton->setProperty("btn-secondary", true);
    m_dialog.confirmButton->setObjectName(QStringLiteral("quit-confirm-yes-btn"));
    m_dialog.confirmButton->setText(QStringLiteral("Yes, quit"));
    // The typed-confirmation field is never used for quitting; its ids carry the dialog's
    // prefix so they stay unique on the page.
    m_dialog.inputFieldElement->setObjectName(QStringLiteral("quit-confirm-input-field"));
    m_dialog.inputLabelElement->setObjectName(QStringLiteral("quit-confirm-input-label"));
    m_dialog.inputElement->setObjectName(QStringLiteral("quit-confirm-input"));
    m_dialog.inputHintElement->setObjectName(QStringLiteral("quit-confirm-input-hint"));
    ui::setAccessibleLabelledBy(m_dialog.overlay, QStringLiteral("quit-confirm-title"));
    ui::repolish(m_dialog.overlay, true);
}

void QuitControls::render(const MainViewModel& model) {
    m_state = model.state;
    m_quitting = model.isQuitting;
}

bool QuitControls::isConfirmationOpen() const {
    return m_dialog.overlay && ui::ConfirmDialog::isOpen(m_dialog);
}

void QuitControls::askConfirmation(std::function<void(bool)> done) {
    cancelHold();
    ensureConfirmation();
    ui::ConfirmDialogOptions options;
    options.title = QStringLiteral("Quit Quorvel?");
    options.message = QStringLiteral("Break enforcement will stop until you reopen the app.");
    options.cancelLabel = QStringLiteral("No");
    options.confirmLabel = QStringLiteral("Yes, quit");
    ui::ConfirmDialog::open(m_dialog, options, [done = std::move(done)](bool confirmed) {
        if (done) done(confirmed);
    });
}

void QuitControls::declineConfirmation() {
    // The same way out as the user's "No", so the dialog puts everything back as it does then.
    if (isConfirmationOpen()) m_dialog.cancelButton->click();
}

void QuitControls::setQuitEnabled(bool enabled) {
    if (!enabled) cancelHold();
    m_button->setEnabled(enabled);
}

void QuitControls::startHold(const QString& source) {
    if (m_hold.isHolding() || m_quitting || isConfirmationOpen() || m_state == Phase::Break ||
        !m_button->isEnabled()) {
        return;
    }
    m_hold.start(source);
}

void QuitControls::cancelHold() {
    m_hold.cancel();
}

bool QuitControls::handleButtonEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            startHold(QString::fromLatin1(kPointerHoldSource));
            return true;  // no press look, no click
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            cancelHold();
            return true;
        case QEvent::MouseMove: {
            // While a button is down the pressed widget keeps every pointer move and no Leave
            // arrives, so sliding off the button is seen here.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_hold.isHolding() && m_hold.source() == QLatin1String(kPointerHoldSource) &&
                !m_button->rect().contains(mouse->position().toPoint())) {
                cancelHold();
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!isActivationKey(key->key())) return false;
            // A press right after a release is the key repeating, even when the platform did
            // not mark the pair as a repeat: the hold goes on.
            m_hold.keyPressed();
            if (!key->isAutoRepeat()) startHold(QString::fromLatin1(kKeyboardHoldSource));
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
            if (m_hold.isHolding()) cancelHold();
            return false;
        default:
            return false;
    }
}

}  // namespace quorvel::main_window
