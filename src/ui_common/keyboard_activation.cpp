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
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    if (button->property(kOwnEnterKey).toBool()) return false;
    if (!button->hasFocus() || !button->isEnabled()) return false;
    if (!key->isAutoRepeat()) button->click();
    return true;
}

}  // namespace quorvel::ui
