#include "ui_common/close_on_escape.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

namespace quorvel::ui {

void closeOnEscape(QWidget* window) {
    if (!window) return;
    // A window shortcut answers only while this window is the active one, so a popup or a
    // separate dialog window keeps its own Escape.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setObjectName(QStringLiteral("close-on-escape"));
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [target = QPointer<QWidget>(window)]() {
                         if (target) target->window()->close();
                     });
}

}  // namespace quorvel::ui
