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
    // A widget not polished yet is styled from its flags as they are when it is first shown;
    // styling it now as well would only do that work twice.
    const auto restyle = [](QWidget* w) {
        if (!w->testAttribute(Qt::WA_WState_Polished)) return;
        QStyle* style = w->style();
        style->unpolish(w);
        style->polish(w);
    };
    restyle(widget);
    if (descendants) {
        const auto children = widget->findChildren<QWidget*>();
        for (QWidget* child : children) restyle(child);
    }
    widget->update();
}

}  // namespace quorvel::ui
