// Window-wide input: strict-mode keys, the context menu, dragging the compact timer, and which
// control holds the keyboard after each change of screen.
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

bool MainWindow::isDragSurface(QWidget* target) const {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->property(kNoDrag).toBool()) return false;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
            return false;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A form label (it names a field) or a text with links.
            if (label->buddy() || label->openExternalLinks() ||
                label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive)) {
                return false;
            }
        }
        if (w == m_sittingScreen) return true;
    }
    return false;
}

bool MainWindow::handleWindowEvent(QWidget* target, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // A key that strict mode swallows must not trigger a shortcut either; it is
            // counted here and its key press is swallowed without asking again.
            auto* key = static_cast<QKeyEvent*>(event);
            if (m_actions.strictKey &&
                m_actions.strictKey(key->key(), key->modifiers(), key->isAutoRepeat())) {
                m_swallowedKey = key->key();
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (m_swallowedKey != 0 && key->key() == m_swallowedKey) {
                m_swallowedKey = 0;
                return true;
            }
            m_swallowedKey = 0;
            if (m_actions.strictKey &&
                m_actions.strictKey(key->key(), key->modifiers(), key->isAutoRepeat())) {
                return true;
            }
            break;
        }
        case QEvent::ContextMenu:
            if (m_actions.contextMenuRequest && m_actions.contextMenuRequest()) return true;
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !m_compactDrawn ||
                m_model.state != Phase::Sitting) {
                break;
            }
            // A press that a widget ignores travels up to its parents; the decision is taken
            // for the widget actually under the pointer, so it is the same at every step.
            const QPoint at = target->mapTo(this, mouse->position().toPoint());
            QWidget* under = childAt(at);
            if (isDragSurface(under ? under : this)) {
                if (m_actions.startDrag) m_actions.startDrag();
                return true;
            }
            break;
        }
        default:
            break;
    }
    if (target == m_stopButton) return handleStopButtonEvent(event);
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target == m_sittingScreen && event->type() == QEvent::Resize) {
        layoutCompactControls();
        return false;
    }
    if (target == m_breakScreen && event->type() == QEvent::Resize) {
        updateBreakColumns();
        return false;
    }
    if (target == m_breakTimerCard && event->type() == QEvent::Resize) {
        fitBreakTimer();
        return false;
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Leave:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::TouchCancel:
            break;
        default:
            return false;
    }
    if (target != this && !isAncestorOf(target)) return false;
    return handleWindowEvent(target, event);
}

bool MainWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::Show:
            // Also after the native window was made anew (its frame changed): the keyboard
            // must find a control again.
            queueFocusCheck();
            break;
        case QEvent::Enter:
            m_pointerInside = true;
            updateControlsRevealed();
            break;
        case QEvent::Leave:
            m_pointerInside = false;
            updateControlsRevealed();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

QWidget* MainWindow::defaultFocusControl() const {
    const auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
    if (m_model.state == Phase::Break) {
        if (usable(m_resumeButton)) return m_resumeButton;
        // Resume is held back: start with the routine, at its first step still to do.
        for (QCheckBox* step : m_routines.card->findChildren<QCheckBox*>()) {
            if (usable(step) && !step->isChecked()) return step;
        }
        for (QPushButton* chip :
             {m_routines.eyesButton, m_routines.hydrationButton, m_routines.mobilityButton}) {
            if (usable(chip)) return chip;
        }
        return nullptr;
    }
    // The compact timer takes no control's focus, so its controls stay out of sight until the
    // pointer or Tab asks for them.
    if (m_compactDrawn) return nullptr;
    if (usable(m_startButton)) return m_startButton;
    if (usable(m_stopButton)) return m_stopButton;
    return nullptr;
}

void MainWindow::queueFocusCheck() {
    if (m_focusCheckQueued) return;
    m_focusCheckQueued = true;
    // Once the new screen is laid out and shown.
    QTimer::singleShot(0, this, [this]() { ensureKeyboardFocus(); });
}

void MainWindow::ensureKeyboardFocus() {
    m_focusCheckQueued = false;
    // An open dialog (the quit question, the quick setup) keeps the focus inside itself.
    if (isQuitConfirmationOpen() || ui::hasClassFlag(this, "dialog-open")) return;
    QWidget* current = focusWidget();
    const bool usable = current && current != this && current->isVisible() &&
                        current->isEnabled() && (current->focusPolicy() & Qt::TabFocus);
    const bool moveToDefault = m_focusDefaultPending || !usable;
    m_focusDefaultPending = false;
    if (moveToDefault) {
        if (QWidget* target = defaultFocusControl()) {
            target->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    } else if (isActiveWindow() && !current->hasFocus()) {
        current->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace quorvel::main_window
