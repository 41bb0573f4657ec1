#pragma once

#include "ui_common/tab_controller.h"

#include <QByteArray>
#include <QSizePolicy>
#include <QString>
#include <functional>
#include <memory>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Builds a window's tabbed card: a frame holding a strip of tab buttons over one scrolling panel
// per tab, switched by a TabController. The settings, statistics and information windows use
// it; each names its elements and gives the look of its panels.
namespace quorvel::ui {

// How the panels of a card sit in it and lay out their content.
struct PanelLook {
    // Between the rows of a panel's column.
    int spacing = 10;
    // The panel's share of the card's height.
    int stretch = 1;
    // Bounds of a panel's height; 0 leaves a bound as it is.
    int minimumHeight = 0;
    int maximumHeight = 0;
    QSizePolicy::Policy horizontalPolicy = QSizePolicy::Preferred;
    // Marks a panel's column widget with the class "panel-content".
    bool markContent = true;
};

struct TabbedCardSpec {
    QString cardId = {};
    QString stripId = {};
    // The strip's accessible name; none when empty.
    QString stripName = {};
    // The dynamic properties that carry a tab's key on its button and on its panel.
    QByteArray buttonKey = {};
    QByteArray panelKey = {};
    PanelLook look = {};
};

// Lays `content` out as a panel's column: the panels' margins, `spacing` between the rows and,
// when `mark`, the class "panel-content". For a widget that becomes a panel as it is.
QVBoxLayout* makePanelColumn(QWidget* content, int spacing, bool mark);

class TabbedCard {
public:
    // Builds the card (a child of `parent`, which may be none) and its empty strip.
    TabbedCard(QWidget* parent, TabbedCardSpec layout);

    QFrame* card() const { return m_card; }

    // A tab button at the end of the strip. A caption's "&" is shown as it is (the button would
    // read it as a shortcut mark); the caption is the button's accessible name.
    QPushButton* addTab(const QString& key, const QString& caption, const QString& buttonId);
    // A scrolling panel after the others, with an empty column for its content.
    QVBoxLayout* addPanel(const QString& key, const QString& panelId);
    // A scrolling panel after the others around `content`, which keeps its own layout.
    QScrollArea* addPanel(const QString& key, const QString& panelId, QWidget* content);

    // Once every tab and panel is in: the controller that switches them. A click on a tab calls
    // `onTab` with its key while `context` lives. No tab is made active.
    std::unique_ptr<TabController> finish(QObject* context,
                                          std::function<void(const QString&)> onTab);

private:
    QScrollArea* makeScroll(const QString& key, const QString& panelId);

    TabbedCardSpec m_spec;
    QFrame* m_card = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_strip = nullptr;
    QList<QPushButton*> m_buttons;
};

}  // namespace quorvel::ui
