#pragma once

#include <QWidget>

// Escape in an auxiliary window (settings, statistics, information) closes it as its own close
// button would: the window receives its close event and does what it does on closing (the
// settings window commits a value still being typed). A dialog open inside the window takes
// Escape first and closes itself: the confirm dialog claims the key before any shortcut, and a
// dialog of its own window (a colour or file chooser) has the keyboard while it is open.
namespace quorvel::ui {

void closeOnEscape(QWidget* window);

}  // namespace quorvel::ui
