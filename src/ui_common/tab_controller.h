#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

// Switches a strip of tab buttons and their panels. Buttons are the widgets under the root that
// carry the button data key as a dynamic property (e.g. "settingsTab" = "sound"), panels those
// that carry the panel data key ("settingsPanel" = "sound"). Both are collected once, at
// creation, in document order; widgets added later are not seen.
//
// The controller reacts to no input itself: the window connects each button's click to
// setActiveTab(getTabFromButton(button)).
namespace quorvel::ui {

class TabController {
public:
    // Collects the buttons and panels and marks them: each button gets the class "ui-tab-btn",
    // the tab role and "aria-controls" = the object name of its panel; each panel gets the tab
    // panel role and takes no keyboard focus itself. No tab is made active.
    static TabController create(QWidget* root, const QByteArray& buttonDataKey,
                                const QByteArray& panelDataKey,
                                const QByteArray& activeClassName = QByteArrayLiteral("is-active"));

    // The collected widgets still alive, in document order.
    QList<QWidget*> buttons() const;
    QList<QWidget*> panels() const;

    // The button's tab key, or nothing when it carries no button data key.
    std::optional<QString> getTabFromButton(const QObject* button) const;

    // Shows only the panels whose key equals `key` (none when no panel has it). The matching
    // buttons get the active class, the selected state and keyboard focus through Tab; every
    // other button loses them and is reached by pointer only.
    void setActiveTab(const QString& key) const;

private:
    TabController() = default;

    QByteArray m_buttonDataKey;
    QByteArray m_panelDataKey;
    QByteArray m_activeClassName;
    QList<QPointer<QWidget>> m_buttons;
    QList<QPointer<QWidget>> m_panels;
};

}  // namespace quorvel::ui
