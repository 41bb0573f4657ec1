#pragma once

#include <QAccessible>
#include <QWidget>

// Accessible roles for plain widgets that stand in for a dialog, a tab or a tab panel. Assistive
// technology then reports the role, the selected state of tabs and the name of a dialog taken
// from its heading.
namespace quorvel::ui {

// Gives the widget the role (QAccessible::Dialog, PageTab or PropertyPage); its accessible
// interface is replaced by one that reports the role.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// The selected state of a widget with the PageTab role; announces the change.
void setAccessibleSelected(QWidget* widget, bool selected);
bool isAccessibleSelected(const QWidget* widget);

// Names the widget after the text of the descendant with the given object name, unless the
// widget has an accessible name of its own.
void setAccessibleLabelledBy(QWidget* widget, const QString& labelObjectName);

}  // namespace quorvel::ui
