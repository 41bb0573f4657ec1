/*
 * Installs an application-wide event filter that takes input and focus events aimed at the window
 * or any of its descendants before those widgets handle them. route() settles strict-mode keys,
 * context-menu refusal and the start of a drag in that order. Whatever is left over for the Quit
 * button goes to QuitControls. Returning true consumes the event.
 */
#include "main_window/input_router.h"

#include "main_window/quit_controls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace quorvel::main_window {

namespace {

constexpr char kNoDrag[] = "data-no-drag";

}  // namespace

InputRouter::InputRouter(QWidget* window, QWidget* dragSurface, QuitControls* quit, Hooks hooks)
    : m_window(window), m_dragSurface(dragSurface), m_quit(quit), m_hooks(std::move(hooks)) {
    // A filter on the application also sees child widgets created later. The destructor removes it
    // so no event reaches a destroyed router.
    qApp->installEventFilter(this);
}

InputRouter::~InputRouter() {
    qApp->removeEventFilter(this);
}

bool InputRouter::isDragSurface(const QWidget* target, const QWidget* surface) {
    // Walks from the target up through its parents, and the first rule that matches decides. A
    // no-drag mark, a control or a linked or form label anywhere between target and surface blocks
    // the drag. A widget outside the surface runs out of parents and gets false.
    for (const QWidget* w = target; w; w = w->parentWidget()) {
        if (w->property(kNoDrag).toBool()) return false;
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
            qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) {
            return false;
        }
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            // A form label (it names a field) or a text with links.
            if (label->buddy() || label->openExternalLinks() ||
                label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive)) {
                return false;
            }
        }
        if (w == surface) return true;
    }
    return false;
}

bool InputRouter::route(QWidget* target, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // A key that strict mode swallows must not trigger a shortcut either; it is
            // counted here and its key press is swallowed without asking again.
            auto* key = static_cast<QKeyEvent*>(event);
            if (m_hooks.strictKey &&
                m_hooks.strictKey(key->key(), key->modifiers(), key->isAutoRepeat())) {
                // Remembered so the KeyPress that follows for the same key is consumed without a
                // second strictKey call, and so it is not counted twice.
                m_swallowedKey = key->key();
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only the next KeyPress, and only with the remembered key, is skipped. Any other
            // press clears the record and is asked again.
            if (m_swallowedKey != 0 && key->key() == m_swallowedKey) {
                m_swallowedKey = 0;
                return true;
            }
            m_swallowedKey = 0;
            if (m_hooks.strictKey &&
                m_hooks.strictKey(key->key(), key->modifiers(), key->isAutoRepeat())) {
                return true;
            }
            break;
        }
        case QEvent::ContextMenu:
            if (m_hooks.contextMenuRequest && m_hooks.contextMenuRequest()) return true;
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !m_hooks.dragEnabled ||
                !m_hooks.dragEnabled()) {
                break;
            }
            // A press that a widget ignores travels up to its parents; the decision is taken
            // for the widget actually under the pointer, so it is the same at every step.
            const QPoint at = target->mapTo(m_window, mouse->position().toPoint());
            QWidget* under = m_window->childAt(at);
            // childAt gives null where no child covers the point, and then the window itself is
            // tested.
            if (isDragSurface(under ? under : m_window, m_dragSurface)) {
                if (m_hooks.startDrag) m_hooks.startDrag();
                // Consumed so the widget under the pointer does not also act on the press.
                return true;
            }
            break;
        }
        default:
            break;
    }
    // Reached only by events the switch did not consume, including releases, moves, Leave,
    // FocusOut and Hide on the Quit button.
    if (m_quit && target == m_quit->button()) return m_quit->handleButtonEvent(event);
    return false;
}

bool InputRouter::eventFilter(QObject* watched, QEvent* event) {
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
    if (!watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // Events for widgets of other windows pass through untouched.
    if (target != m_window && !m_window->isAncestorOf(target)) return false;
    return route(target, event);
}

}  // namespace quorvel::main_window
