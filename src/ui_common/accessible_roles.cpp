/*
 * Gives plain widgets a chosen accessible role by replacing the interface Qt builds for them with
 * a RoleAccessible. The other setters only store state in two dynamic properties on the widget,
 * and RoleAccessible reads them again on every query: the selected flag of a PageTab and the
 * object name of a labelling descendant. A name is found in this order: the widget's own
 * accessible name, then the text of the named QLabel found among its descendants, then a button's
 * text with its mnemonic markers removed.
 */
#include "ui_common/accessible_roles.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>

namespace quorvel::ui {

namespace {

constexpr const char kSelectedProperty[] = "quorvel-accessible-selected";
constexpr const char kLabelledByProperty[] = "quorvel-accessible-labelled-by";

// Example: "Save && &Quit" gives "Save & Quit". The "&&" adds one '&' and skips its second
// character, and the single '&' before Q is dropped. A lone '&' at the very end is dropped as
// well.
QString stripMnemonic(QString text) {
    // "&&" is a literal ampersand, a single "&" marks the mnemonic.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QWidget* w = widget();
            if (!w->accessibleName().isEmpty()) return w->accessibleName();
            const QString labelName = w->property(kLabelledByProperty).toString();
            if (!labelName.isEmpty()) {
                if (auto* label = w->findChild<QLabel*>(labelName)) return label->text();
            }
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                return stripMnemonic(button->text());
            }
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The selected state is read from the property on every query, so setAccessibleSelected
        // only has to set the property and announce the change.
        if (role() == QAccessible::PageTab) {
            s.selectable = true;
            s.selected = widget()->property(kSelectedProperty).toBool();
        } else if (role() == QAccessible::Dialog) {
            s.modal = true;
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is put first, so it is the default action assistive technology offers for a
        // button.
        if (qobject_cast<QAbstractButton*>(widget())) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && actionName == pressAction()) {
            // A disabled button ignores the press but still returns here, so the base class never
            // sees it.
            if (button->isEnabled()) button->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    if (!widget) return;
    // The interface Qt made for the widget's class (a push button's, say) is replaced by one
    // with the role; queries are answered from the cache from then on.
    if (QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget)) {
        // A call with the same role does nothing, so repeated calls don't recreate the interface.
        // A RoleAccessible with another role, or Qt's own interface, is deleted and replaced.
        if (current->role() == role && dynamic_cast<RoleAccessible*>(current)) return;
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
    QAccessible::registerAccessibleInterface(new RoleAccessible(widget, role));
}

void setAccessibleSelected(QWidget* widget, bool selected) {
    // Unchanged values return early, so no duplicate state-change event is sent.
    if (!widget || isAccessibleSelected(widget) == selected) return;
    widget->setProperty(kSelectedProperty, selected);
    if (QAccessible::isActive()) {
        // Only the selected bit is set in `changed`; it says which state flipped, and listeners
        // read the new value through state().
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool isAccessibleSelected(const QWidget* widget) {
    return widget && widget->property(kSelectedProperty).toBool();
}

void setAccessibleLabelledBy(QWidget* widget, const QString& labelObjectName) {
    if (widget) widget->setProperty(kLabelledByProperty, labelObjectName);
}

}  // namespace quorvel::ui
