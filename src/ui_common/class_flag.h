#pragma once

#include <QWidget>

// Classes on elements ("is-active", "dialog-open", "ui-tab-btn") are boolean dynamic properties
// that style sheets select on, e.g. QPushButton[is-active="true"].
namespace quorvel::ui {

// Sets the class flag and re-polishes when it changed, so style sheets pick it up. With
// `descendants`, the widget's whole subtree is re-polished (for rules like
// [dialog-open="true"] QLabel). Returns whether the flag changed.
bool setClassFlag(QWidget* widget, const char* name, bool on, bool descendants = false);

// Whether the class flag is on.
bool hasClassFlag(const QWidget* widget, const char* name);

// Re-applies the style to the widget (and optionally its subtree) after a property change.
void repolish(QWidget* widget, bool descendants = false);

}  // namespace quorvel::ui
