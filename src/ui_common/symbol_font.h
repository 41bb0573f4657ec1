#pragma once

#include <QFont>
#include <QString>

// The app's own symbols, in a small font compiled into the program (the settings gear, U+2699).
// A symbol the desktop's font lacks would otherwise come from whichever font the system falls
// back to: it would look different on every machine, show as a box on one without such a font,
// and keep a whole font of several hundred kilobytes in memory all day for one character.
namespace quorvel::ui {

// The family of the app's symbols. Registering it with Qt the first time it is asked for; at
// start-up, before any text is measured, that costs next to nothing.
QString symbolFamily();

// A font that only names families: the widget's own family (the desktop's), then the app's
// symbols. Set on a widget, its texts keep their font and size from the widget and its style
// sheet, and a symbol missing from that font comes from the app's own.
QFont fontWithSymbols(const QFont& base);

}  // namespace quorvel::ui
