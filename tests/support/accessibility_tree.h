#pragma once

// What assistive technology finds in a window: its accessibility tree walked from the window's
// own interface (hidden parts included), and the scroll areas that would take a Tab stop.

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>

namespace quorvel::testing {

inline QString describeAccessible(QAccessibleInterface* node) {
    const QObject* object = node->object();
    const QString role =
        QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role()));
    return role + QLatin1Char(' ') +
           (object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('#') +
                         object->objectName()
                   : QStringLiteral("(no object)"));
}

// Every element of the window's tree that can take the keyboard focus and has no name.
inline QStringList unnamedFocusableElements(QWidget* window) {
    QStringList found;
    const auto walk = [&found](auto&& self, QAccessibleInterface* node, int depth) -> void {
        if (!node || !node->isValid() || depth > 64) return;
        if (node->state().focusable && node->text(QAccessible::Name).trimmed().isEmpty()) {
            found << describeAccessible(node);
        }
        for (int i = 0; i < node->childCount(); ++i) self(self, node->child(i), depth + 1);
    };
    walk(walk, QAccessible::queryAccessibleInterface(window), 0);
    return found;
}

// The scroll areas of the window (not of its popups) that Tab would stop on.
inline QStringList scrollAreasTakingTabStops(QWidget* window) {
    QStringList found;
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
        if (area->window() == window && (area->focusPolicy() & Qt::TabFocus)) {
            found << area->objectName();
        }
    }
    return found;
}

}  // namespace quorvel::testing
