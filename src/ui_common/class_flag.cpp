#include "ui_common/class_flag.h"

#include <QStyle>

namespace quorvel::ui {

bool setClassFlag(QWidget* widget, const char* name, bool on, bool descendants) {
    if (!widget) return false;
    if (hasClassFlag(widget, name) == on && widget->property(name).isValid()) return false;
    widget->setProperty(name, on);
    repolish(widget, descendants);
    return true;
}

bool hasClassFlag(const QWidget* widget, const char* name) {
    return widget && widget->property(name).toBool();
}

void repolish(QWidget* widget, bool descendants) {
    if (!widget) return;
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    if (descendants) {
        const auto children = widget->findChildren<QWidget*>();
        for (QWidget* child : children) {
            child->style()->unpolish(child);
            child->style()->polish(child);
        }
    }
    widget->update();
}

}  // namespace quorvel::ui
