/*
 * Builds a tabbed card the way a window would and checks the result. build() creates TabbedCard
 * with ids, property keys and a PanelLook, then calls addTab three times. It calls addPanel twice
 * in column form, where it fills the returned layout, and once with a ready widget. finish()
 * returns the TabController and wires tab clicks to a callback. The tests then inspect the widget
 * tree, the look applied to each panel's scroll area, the focus chain and the keys delivered on
 * click.
 */
#include "ui_common/tabbed_card.h"

#include "ui_common/class_flag.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include "qt_printers.h"

namespace quorvel::ui {
namespace {

// A card as a window builds it: three tabs, two panels with a column and one around a widget of
// its own, each panel with one control.
struct Built {
    // Default-constructed here so the window exists before build() hands it to TabbedCard as the
    // parent. The window owns the card and every control through Qt parenting.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<TabController> tabs;
    QFrame* card = nullptr;
    QLineEdit* own = nullptr;
    // Holds each key passed to the click callback, in click order.
    QStringList clicked;
};

std::unique_ptr<Built> build(const PanelLook& look, const QString& stripName) {
    auto built = std::make_unique<Built>();
    TabbedCard card(built->window.get(), {.cardId = QStringLiteral("x-card"),
                                          .stripId = QStringLiteral("x-tabs"),
                                          .stripName = stripName,
                                          .buttonKey = "xTab",
                                          .panelKey = "xPanel",
                                          .look = look});
    card.addTab(QStringLiteral("one"), QStringLiteral("One"), QStringLiteral("x-tab-one"));
    card.addTab(QStringLiteral("two"), QStringLiteral("Layout & Color"),
                QStringLiteral("x-tab-two"));
    card.addTab(QStringLiteral("three"), QStringLiteral("Three"), QStringLiteral("x-tab-three"));
    for (const char* key : {"one", "two"}) {
        QVBoxLayout* column = card.addPanel(QString::fromLatin1(key),
                                            QStringLiteral("x-panel-") + QString::fromLatin1(key));
        // The returned layout is installed on the panel's content widget, so the field is parented
        // there before being laid out.
        auto* field = new QLineEdit(column->parentWidget());
        field->setObjectName(QStringLiteral("field-") + QString::fromLatin1(key));
        column->addWidget(field);
    }
    // Created without a parent. The first test later finds it as the third scroll area's widget,
    // and QScrollArea::setWidget reparents what it is given.
    built->own = new QLineEdit;
    built->own->setObjectName(QStringLiteral("field-three"));
    card.addPanel(QStringLiteral("three"), QStringLiteral("x-panel-three"), built->own);
    // The lambda captures the raw Built pointer rather than the unique_ptr, which is moved out on
    // return. The heap object itself keeps its address.
    Built* raw = built.get();
    built->tabs =
        card.finish(built->window.get(), [raw](const QString& key) { raw->clicked.append(key); });
    built->card = card.card();
    return built;
}

// The check is non-fatal and labelled with the id, and the result is returned even when it is
// null.
template <typename T>
T* child(const Built& built, const char* id) {
    T* widget = built.window->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

TEST(TabbedCard, NamesAndMarksTheStripTheTabsAndThePanelsInDocumentOrder) {
    const auto built =
        build({.spacing = 8, .stretch = 0, .minimumHeight = 240, .maximumHeight = 480},
              QStringLiteral("X sections"));
    EXPECT_EQ(built->card->objectName(), "x-card");
    EXPECT_EQ(built->card->parentWidget(), built->window.get());
    EXPECT_EQ(child<QWidget>(*built, "x-tabs")->accessibleName(), "X sections");

    const struct {
        const char* button;
        const char* text;
        const char* name;
        const char* key;
        const char* panel;
    } tabs[] = {
        {"x-tab-one", "One", "One", "one", "x-panel-one"},
        {"x-tab-two", "Layout && Color", "Layout & Color", "two", "x-panel-two"},
        {"x-tab-three", "Three", "Three", "three", "x-panel-three"},
    };
    const QList<QWidget*> buttons = built->tabs->buttons();
    const QList<QWidget*> panels = built->tabs->panels();
    ASSERT_EQ(buttons.size(), 3);
    ASSERT_EQ(panels.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(tabs[i].button);
        auto* button = qobject_cast<QPushButton*>(buttons[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), tabs[i].button);
        EXPECT_EQ(button->text(), tabs[i].text);
        EXPECT_EQ(button->accessibleName(), tabs[i].name);
        EXPECT_EQ(button->property("xTab").toString(), tabs[i].key);
        EXPECT_TRUE(hasClassFlag(button, "ui-tab-btn"));
        EXPECT_EQ(button->property("aria-controls").toString(), tabs[i].panel);

        auto* scroll = qobject_cast<QScrollArea*>(panels[i]);
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->objectName(), tabs[i].panel);
        EXPECT_EQ(scroll->property("xPanel").toString(), tabs[i].key);
        EXPECT_EQ(scroll->parentWidget(), built->card);
        EXPECT_EQ(scroll->minimumHeight(), 240);
        EXPECT_EQ(scroll->maximumHeight(), 480);
        EXPECT_EQ(scroll->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        EXPECT_EQ(scroll->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The panels fill layout items 1 to 3, one place after the first item.
        EXPECT_EQ(built->card->layout()->itemAt(i + 1)->widget(), scroll);
    }
    // A column panel's content is marked and spaced as the look says; a widget of its own is
    // the panel's content as it is.
    QWidget* column = qobject_cast<QScrollArea*>(panels[0])->widget();
    // With the default markContent, a column panel's content widget carries "panel-content" and
    // uses the look's spacing of 8.
    EXPECT_TRUE(column->property("panel-content").toBool());
    EXPECT_EQ(column->layout()->spacing(), 8);
    EXPECT_EQ(qobject_cast<QScrollArea*>(panels[2])->widget(), built->own);
    EXPECT_FALSE(built->own->property("panel-content").isValid());

    // Tab goes from the tabs to each panel's control in turn.
    const QStringList wanted{"x-tab-one", "x-tab-two", "x-tab-three",
                             "field-one", "field-two", "field-three"};
    QStringList order;
    // Walks the whole focus chain from the window back around to it and keeps only the six wanted
    // names, so unrelated widgets do not affect the order.
    for (QWidget* w = built->window->nextInFocusChain(); w != built->window.get();
         w = w->nextInFocusChain()) {
        if (wanted.contains(w->objectName())) order.append(w->objectName());
    }
    EXPECT_EQ(order, wanted);
}

TEST(TabbedCard, TheLookOfAnotherWindowAndNoStripName) {
    const auto built =
        build({.horizontalPolicy = QSizePolicy::Expanding, .markContent = false}, QString());
    EXPECT_TRUE(child<QWidget>(*built, "x-tabs")->accessibleName().isEmpty());
    auto* scroll = child<QScrollArea>(*built, "x-panel-one");
    EXPECT_EQ(scroll->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(scroll->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_FALSE(scroll->widget()->property("panel-content").isValid());
    EXPECT_EQ(scroll->widget()->layout()->spacing(), 10);
    const auto* layout = qobject_cast<QVBoxLayout*>(built->card->layout());
    EXPECT_EQ(layout->stretch(1), 1);
}

TEST(TabbedCard, AClickOnATabCallsBackWithItsKeyAndNoTabIsActiveBefore) {
    // Right after finish() no panel is hidden, so finish activates no tab on its own; only clicks
    // reach the callback.
    const auto built = build({}, QString());
    for (QWidget* panel : built->tabs->panels()) EXPECT_FALSE(panel->isHidden());
    child<QPushButton>(*built, "x-tab-two")->click();
    child<QPushButton>(*built, "x-tab-three")->click();
    // The braced list is wrapped in parentheses because its comma would otherwise split the macro
    // arguments.
    EXPECT_EQ(built->clicked, (QStringList{"two", "three"}));
}

}  // namespace
}  // namespace quorvel::ui
