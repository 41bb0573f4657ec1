#include "ui_common/keyboard_activation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace quorvel::ui {

KeyboardActivation::KeyboardActivation(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

KeyboardActivation::~KeyboardActivation() {
    qApp->removeEventFilter(this);
}

bool KeyboardActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (event->type() == QEvent::KeyRelease) {
        // Key repeat sends a release and a press with the same time stamp; the platform does
        // not always mark the pair as a repeat.
        if (!key->isAutoRepeat()) m_lastReleaseTimestamp = key->timestamp();
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    if (button->property(kOwnEnterKey).toBool()) return false;
    if (!button->hasFocus() || !button->isEnabled()) return false;
    const bool repeat = key->isAutoRepeat() ||
                        (key->timestamp() != 0 && key->timestamp() == m_lastReleaseTimestamp);
    // A key still held from before (a completed hold that opened a question) presses nothing.
    if (!repeat) button->click();
    return true;
}

}  // namespace quorvel::ui
