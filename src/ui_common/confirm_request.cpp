/*
 * Runs one confirm-dialog request from opening to answer. start records the focused widget and the
 * resting texts, applies this request's texts and field, shows the overlay with the page flag and
 * an optional blur, and moves the focus into the dialog. It then connects the buttons and installs
 * an application-wide event filter that handles Escape, Tab and presses on the backdrop, and keeps
 * the overlay sized to its page. settle works at most once. It removes the filter and connections,
 * hides the overlay, restores the snapshot, detaches and schedules deletion, and only then calls
 * the callback.
 */
#include "ui_common/confirm_request.h"

#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QMouseEvent>

namespace quorvel::ui {

namespace {
constexpr const char kDialogOpen[] = "dialog-open";
constexpr qreal kBlurRadius = 4.0;
}  // namespace

// Parenting to the overlay is what ConfirmRequest::of relies on. An overlay without a parent
// widget acts as its own page; the size-following code then does nothing, since it checks that the
// overlay's parent is m_page.
ConfirmRequest::ConfirmRequest(const ConfirmDialogElements& elements, ConfirmDialogOptions options,
                               ConfirmDialog::ResultCallback onResult)
    : QObject(elements.overlay),
      m_overlay(elements.overlay),
      m_page(elements.overlay->parentWidget() ? elements.overlay->parentWidget()
                                              : elements.overlay),
      m_blurTarget(elements.blurTarget),
      m_field(elements.inputFieldElement),
      m_title(elements.titleElement),
      m_message(elements.messageElement),
      m_label(elements.inputLabelElement),
      m_hint(elements.inputHintElement),
      m_input(elements.inputElement),
      m_cancel(elements.cancelButton),
      m_confirm(elements.confirmButton),
      m_options(std::move(options)),
      m_onResult(std::move(onResult)) {}

ConfirmRequest::~ConfirmRequest() {
    // This covers destruction without settling, which happens when deleting the overlay takes the
    // request with it.
    qApp->removeEventFilter(this);
}

ConfirmRequest* ConfirmRequest::of(const QWidget* overlay) {
    if (!overlay) return nullptr;
    // At most one request is a child of the overlay at a time, because open settles and detaches
    // the earlier one first.
    for (QObject* child : overlay->children()) {
        if (auto* request = dynamic_cast<ConfirmRequest*>(child)) return request;
    }
    return nullptr;
}

void ConfirmRequest::start() {
    // The order matters. Focus is recorded while it is still on the page, and the snapshot is
    // taken before applyTexts and prepareField change anything, so restoreSnapshot gets the
    // resting values. The typed rule is in force only when both the field and the input exist. The
    // final validate sets the confirm button and hint for the current input.
    rememberFocus();
    takeSnapshot();
    if (m_options.typedConfirmation && m_field && m_input) {
        m_typed.emplace(*m_options.typedConfirmation);
    }
    applyTexts();
    prepareField();
    fitDialogButtons({m_cancel.data(), m_confirm.data()});
    showOverlay();
    (m_typed ? static_cast<QWidget*>(m_input) : m_cancel.data())->setFocus(Qt::OtherFocusReason);
    listen();
    validate();
}

void ConfirmRequest::settle(bool confirmed) {
    // The guard stops a second answer, for example a click followed by Escape before deletion.
    if (m_settled) return;
    m_settled = true;
    qApp->removeEventFilter(this);
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
        QObject::disconnect(connection);
    }
    m_connections.clear();

    hideOverlay();
    restoreSnapshot();

    // The callback is moved out and the request detached before the call, so the widgets are
    // already restored and isOpen is already false. A callback that opens another dialog therefore
    // starts cleanly. deleteLater lets settle finish even when it is called from this object's own
    // filter or slot.
    ConfirmDialog::ResultCallback onResult = std::move(m_onResult);
    setParent(nullptr);
    deleteLater();
    if (onResult) onResult(confirmed);
}

bool ConfirmRequest::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claim Escape and Tab before any shortcut of the window sees them; the key
            // press that follows is handled below.
            if (inThisWindow(watched) && isDialogKey(static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            // The filter sees key presses for every widget in the overlay's window, page widgets
            // outside the overlay included, so Escape and Tab stay with the dialog. Other windows
            // are left alone.
            if (inThisWindow(watched)) {
                return handleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            }
            return false;
        case QEvent::MouseButtonPress:
            if (watched == m_overlay) {
                // Presses inside the card reach the overlay only by propagation; the
                // backdrop is where no child lies under the pointer.
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                if (!m_overlay->childAt(at)) {
                    settle(false);
                    return true;
                }
            }
            return false;
        case QEvent::Resize:
            // The filter is installed only while a request is open, so the overlay follows the
            // page's size only then.
            if (watched == m_page && m_overlay && m_overlay->parentWidget() == m_page) {
                m_overlay->setGeometry(m_page->rect());
            }
            return false;
        default:
            return false;
    }
}

bool ConfirmRequest::isTabKey(const QKeyEvent* key) {
    // Backtab counts with any modifiers. Tab with Ctrl, Alt or Meta is left to others; Shift+Tab
    // counts and is treated as backwards.
    if (key->key() == Qt::Key_Backtab) return true;
    return key->key() == Qt::Key_Tab &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool ConfirmRequest::isDialogKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape || isTabKey(key);
}

bool ConfirmRequest::inThisWindow(QObject* watched) const {
    // Comparing top-level windows confines the dialog to its own window; objects that are not
    // widgets never match.
    if (!m_overlay || !watched->isWidgetType()) return false;
    return static_cast<QWidget*>(watched)->window() == m_overlay->window();
}

bool ConfirmRequest::handleKey(QWidget* target, QKeyEvent* key) {
    if (key->key() == Qt::Key_Escape) {
        settle(false);
        return true;
    }
    if (isTabKey(key)) {
        const bool backwards =
            key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        trapFocus(target, backwards);
        return true;
    }
    // Other keys pass through, so typing into the input still works.
    return false;
}

// Tab cycles input (when the typed confirmation is shown), cancel, confirm, leaving out
// members that are disabled or hidden; with none left, Tab does nothing.
void ConfirmRequest::trapFocus(QWidget* from, bool backwards) {
    QList<QWidget*> cycle;
    const auto consider = [&cycle](QWidget* member) {
        if (member && member->isEnabled() && member->isVisible()) cycle.append(member);
    };
    if (m_typed) consider(m_input);
    consider(m_cancel);
    consider(m_confirm);
    if (cycle.isEmpty()) return;

    // Example: the cycle is [input, cancel, confirm] and n is 3. Forward from confirm (at 2) gives
    // (2+1)%3 = 0, the input. Backward from the input gives (0+2)%3 = 2, confirm. Focus outside
    // the cycle goes to the first member, or the last when going backwards. While the confirm
    // button is disabled, n is 2.
    const qsizetype n = cycle.size();
    const qsizetype at = cycle.indexOf(from);
    qsizetype next = 0;
    if (at < 0) {
        next = backwards ? n - 1 : 0;
    } else {
        next = (at + (backwards ? n - 1 : 1)) % n;
    }
    cycle.at(next)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void ConfirmRequest::rememberFocus() {
    QWidget* focus = m_overlay->window()->focusWidget();
    // Only a focusable widget outside the overlay is remembered; otherwise nothing is handed back
    // on settling.
    if (focus && focus->focusPolicy() != Qt::NoFocus && !m_overlay->isAncestorOf(focus)) {
        m_previousFocus = focus;
    }
}

void ConfirmRequest::takeSnapshot() {
    if (m_title) m_snapshot.title = m_title->text();
    if (m_message) m_snapshot.message = m_message->text();
    m_snapshot.cancelText = m_cancel->text();
    m_snapshot.confirmText = m_confirm->text();
    // WA_ForceDisabled is set only when the button itself was disabled, not when it inherits that
    // from a parent. Restoring therefore re-enables it unless it was explicitly disabled at rest.
    m_snapshot.confirmDisabled = m_confirm->testAttribute(Qt::WA_ForceDisabled);
    if (m_field) m_snapshot.fieldHidden = m_field->isHidden();
    if (m_label) m_snapshot.label = m_label->text();
    if (m_input) {
        m_snapshot.inputText = m_input->text();
        m_snapshot.placeholder = m_input->placeholderText();
    }
    if (m_hint) {
        m_snapshot.hintText = m_hint->text();
        m_snapshot.hintHidden = m_hint->isHidden();
    }
}

void ConfirmRequest::restoreSnapshot() {
    if (m_title) m_title->setText(m_snapshot.title);
    if (m_message) m_message->setText(m_snapshot.message);
    if (m_cancel) m_cancel->setText(m_snapshot.cancelText);
    if (m_confirm) {
        m_confirm->setText(m_snapshot.confirmText);
        m_confirm->setEnabled(!m_snapshot.confirmDisabled);
    }
    if (m_field) m_field->setHidden(m_snapshot.fieldHidden);
    if (m_label) m_label->setText(m_snapshot.label);
    if (m_input) {
        m_input->setText(m_snapshot.inputText);
        m_input->setPlaceholderText(m_snapshot.placeholder);
    }
    if (m_hint) {
        m_hint->setText(m_snapshot.hintText);
        m_hint->setHidden(m_snapshot.hintHidden);
    }
}

void ConfirmRequest::applyTexts() {
    if (m_title && m_options.title) m_title->setText(*m_options.title);
    if (m_message && m_options.message) m_message->setText(*m_options.message);
    // The buttons are required elements, so only title and message are checked.
    if (m_options.confirmLabel) m_confirm->setText(*m_options.confirmLabel);
    if (m_options.cancelLabel) m_cancel->setText(*m_options.cancelLabel);
}

void ConfirmRequest::prepareField() {
    if (m_typed) {
        const TypedConfirmation& typed = *m_options.typedConfirmation;
        m_field->setHidden(false);
        if (m_label && typed.label) m_label->setText(*typed.label);
        m_input->clear();
        // With no placeholder in the rule, the placeholder is cleared instead of keeping the
        // resting one. The confirm button stays disabled until validate finds a match.
        m_input->setPlaceholderText(typed.placeholder.value_or(QString()));
        showHint(m_typed->hintFor(QString()));
        m_confirm->setEnabled(false);
    } else {
        if (m_field) m_field->setHidden(true);
        if (m_hint) {
            m_hint->setHidden(true);
            m_hint->clear();
        }
        // The input is cleared even when the field is hidden; restoreSnapshot puts the resting
        // text back on settling.
        if (m_input) m_input->clear();
    }
}

void ConfirmRequest::showHint(const ConfirmHint& hint) {
    if (!m_hint) return;
    m_hint->setText(hint.text);
    m_hint->setHidden(hint.hidden);
}

void ConfirmRequest::showOverlay() {
    // Sizing to the page before showing means the backdrop covers the page at its current size;
    // raise puts it above sibling widgets.
    if (m_overlay->parentWidget() == m_page) m_overlay->setGeometry(m_page->rect());
    m_overlay->raise();
    m_overlay->show();
    setClassFlag(m_page, kDialogOpen, true, true);
    // The blur is skipped when the target already has an effect, or when it contains or is the
    // overlay, since the dialog itself would then be blurred.
    if (m_blurTarget && !m_blurTarget->graphicsEffect() && !m_blurTarget->isAncestorOf(m_overlay) &&
        m_blurTarget != m_overlay) {
        auto* blur = new QGraphicsBlurEffect;
        blur->setBlurRadius(kBlurRadius);
        m_blurTarget->setGraphicsEffect(blur);
        m_blur = blur;
    }
}

void ConfirmRequest::hideOverlay() {
    QWidget* window = m_overlay ? m_overlay->window() : nullptr;
    const bool giveBack = window && m_previousFocus && m_previousFocus->isVisible() &&
                          m_previousFocus->isEnabled() &&
                          (m_previousFocus == window || window->isAncestorOf(m_previousFocus));
    if (m_overlay) {
        // Move focus out before hiding, so it isn't handed to some other page widget.
        QWidget* focus = window->focusWidget();
        if (focus && m_overlay->isAncestorOf(focus)) {
            if (giveBack) {
                m_previousFocus->setFocus(Qt::OtherFocusReason);
            } else {
                focus->clearFocus();
            }
        }
        m_overlay->hide();
    }
    setClassFlag(m_page, kDialogOpen, false, true);
    // Only the effect this request installed is removed. Setting a new graphics effect deletes the
    // old one in Qt.
    if (m_blurTarget && m_blur && m_blurTarget->graphicsEffect() == m_blur) {
        m_blurTarget->setGraphicsEffect(nullptr);
    }
    // This also covers the case where the focus had already left the overlay, so the first branch
    // never ran.
    if (giveBack) m_previousFocus->setFocus(Qt::OtherFocusReason);
}

void ConfirmRequest::listen() {
    // The connections are kept so settle can cut them at once, before the deferred deletion.
    m_connections << connect(m_confirm, &QAbstractButton::clicked, this, [this] { settle(true); });
    m_connections << connect(m_cancel, &QAbstractButton::clicked, this, [this] { settle(false); });
    if (m_typed) {
        m_connections << connect(m_input, &QLineEdit::textChanged, this, [this] { validate(); });
    }
    qApp->installEventFilter(this);
}

void ConfirmRequest::validate() {
    // Runs after every text change, so the confirm button's enabled state and the hint always
    // follow the current input.
    if (!m_typed || !m_input || !m_confirm) return;
    const QString value = m_input->text();
    m_confirm->setEnabled(m_typed->matches(value));
    showHint(m_typed->hintFor(value));
}

}  // namespace quorvel::ui
