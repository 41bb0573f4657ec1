#pragma once

#include "host/window_system.h"

#include <QWidget>

// The frame, buttons and stacking of a window as Qt window flags, and handing them to a widget
// without losing the window's place or its activation.
namespace quorvel::host {

// The flags for a window's live definition: a tool window when it stays off the task bar, a
// frameless one without decorations, otherwise a title bar with the buttons the window allows;
// on top of the others when asked.
Qt::WindowFlags windowFlagsFor(const WindowSpec& window);

// Gives `w` the flags. A window that already has its native window keeps it when only its hints
// change; otherwise the native window is made anew and a shown window is shown again where and as
// it was.
void applyWindowFlags(QWidget* w, Qt::WindowFlags flags);

}  // namespace quorvel::host
