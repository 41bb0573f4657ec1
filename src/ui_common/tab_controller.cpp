/*
 * Collects tab buttons and panels once by their dynamic properties, holds them as guarded
 * pointers, and switches them by key. create sets roles, classes, focus policy and the
 * aria-controls link; setActiveTab then hides non-matching panels and gives matching buttons the
 * active class, the selected state and Tab focus. Each later read goes through alive, so widgets
 * destroyed after creation are skipped.
 */
#include "ui_common/tab_controller.h"

#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"

namespace quorvel::ui {

namespace {

QList<QPointer<QWidget>> collect(QWidget* root, const QByteArray& key) {
    QList<QPointer<QWidget>> found;
    if (!root) return found;
    // findChildren walks depth first in child order, i.e. in document order.
    const auto all = root->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        // isValid only asks whether the property exists, so a widget whose key is an empty string
        // is still collected.
        if (widget->property(key.constData()).isValid()) found.append(widget);
    }
    return found;
}

// Drops entries whose widget has been destroyed and keeps the rest in their order.
QList<QWidget*> alive(const QList<QPointer<QWidget>>& widgets) {
    QList<QWidget*> out;
    out.reserve(widgets.size());
    for (const QPointer<QWidget>& widget : widgets) {
        if (widget) out.append(widget);
    }
    return out;
}

// A missing property reads as an empty string.
QString keyOf(const QObject* object, const QByteArray& dataKey) {
    return object->property(dataKey.constData()).toString();
}

}  // namespace

TabController TabController::create(QWidget* root, const QByteArray& buttonDataKey,
                                    const QByteArray& panelDataKey,
                                    const QByteArray& activeClassName) {
    TabController controller;
    controller.m_buttonDataKey = buttonDataKey;
    controller.m_panelDataKey = panelDataKey;
    controller.m_activeClassName = activeClassName;
    controller.m_buttons = collect(root, buttonDataKey);
    controller.m_panels = collect(root, panelDataKey);

    const QList<QWidget*> panels = alive(controller.m_panels);
    for (QWidget* panel : panels) {
        setAccessibleRole(panel, QAccessible::PropertyPage);
        // A panel is no stop of its own (a scroll area would be one, nameless): Tab goes from
        // the tab to the panel's first control, which a scrolling panel brings into view.
        panel->setFocusPolicy(Qt::NoFocus);
    }
    for (QWidget* button : alive(controller.m_buttons)) {
        setClassFlag(button, "ui-tab-btn", true);
        setAccessibleRole(button, QAccessible::PageTab);
        const QString key = keyOf(button, buttonDataKey);
        // The first panel with the same key wins. A button whose key matches no panel, or whose
        // panel has no object name, gets no aria-controls.
        for (QWidget* panel : panels) {
            if (keyOf(panel, panelDataKey) == key) {
                if (!panel->objectName().isEmpty()) {
                    button->setProperty("aria-controls", panel->objectName());
                }
                break;
            }
        }
    }
    return controller;
}

std::optional<QString> TabController::getTabFromButton(const QObject* button) const {
    if (!button) return std::nullopt;
    const QVariant value = button->property(m_buttonDataKey.constData());
    // An invalid variant means the property is absent; a present but empty value gives an empty
    // string, not nothing.
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

QList<QWidget*> TabController::buttons() const {
    return alive(m_buttons);
}

QList<QWidget*> TabController::panels() const {
    return alive(m_panels);
}

void TabController::setActiveTab(const QString& key) const {
    for (QWidget* panel : panels()) {
        // With key "sound", every panel keyed "sound" is shown and all others are hidden; a key no
        // panel carries hides them all. setHidden is called only when the state actually changes.
        const bool hidden = keyOf(panel, m_panelDataKey) != key;
        if (panel->isHidden() != hidden) panel->setHidden(hidden);
    }
    for (QWidget* button : buttons()) {
        const bool active = keyOf(button, m_buttonDataKey) == key;
        setClassFlag(button, m_activeClassName.constData(), active);
        setAccessibleSelected(button, active);
        // Keyboard users reach only the active tab through Tab; the others take focus on click.
        const Qt::FocusPolicy policy = active ? Qt::StrongFocus : Qt::ClickFocus;
        // The focus policy is also changed only when it differs, so repeated calls to setActiveTab
        // with the same key change nothing.
        if (button->focusPolicy() != policy) button->setFocusPolicy(policy);
    }
}

}  // namespace quorvel::ui
