/*
 * Builds a card frame with a vertical layout: a strip of tab buttons on top, then one scroll area
 * per panel, each tagged with its tab key as a dynamic property. addTab and addPanel only place
 * and tag widgets. finish hands the whole card to TabController::create, which finds them by those
 * properties, and connects each button's click to onTab. Every tab and panel must be added before
 * finish, since the controller collects them only once.
 */
#include "ui_common/tabbed_card.h"

#include "ui_common/widget_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel::ui {

// The frame belongs to `parent` (or to no one), not to TabbedCard, which only keeps raw pointers
// into it.
TabbedCard::TabbedCard(QWidget* parent, TabbedCardSpec layout) : m_spec(std::move(layout)) {
    m_card = new QFrame(parent);
    m_card->setObjectName(m_spec.cardId);
    m_layout = new QVBoxLayout(m_card);
    m_layout->setContentsMargins(16, 12, 16, 12);
    m_layout->setSpacing(12);

    auto* strip = new QWidget(m_card);
    strip->setObjectName(m_spec.stripId);
    if (!m_spec.stripName.isEmpty()) strip->setAccessibleName(m_spec.stripName);
    m_strip = new QHBoxLayout(strip);
    m_strip->setContentsMargins(0, 0, 0, 0);
    m_strip->setSpacing(6);
    // The trailing stretch keeps the buttons packed at the start of the strip; addTab inserts each
    // button before it.
    m_strip->addStretch(1);
    m_layout->addWidget(strip);
}

QPushButton* TabbedCard::addTab(const QString& key, const QString& caption,
                                const QString& buttonId) {
    QWidget* strip = m_strip->parentWidget();
    // A button reads "&" as the mark of its shortcut letter; the caption's own is doubled.
    QPushButton* button = makeButton(
        strip, nullptr, QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setObjectName(buttonId);
    button->setAccessibleName(caption);
    button->setProperty(m_spec.buttonKey.constData(), key);
    // Before the strip's closing stretch.
    m_strip->insertWidget(m_strip->count() - 1, button);
    m_buttons.append(button);
    return button;
}

QScrollArea* TabbedCard::makeScroll(const QString& key, const QString& panelId) {
    const PanelLook& look = m_spec.look;
    auto* scroll = new QScrollArea(m_card);
    scroll->setObjectName(panelId);
    scroll->setProperty(m_spec.panelKey.constData(), key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(look.horizontalPolicy, QSizePolicy::Expanding);
    // A value of zero or less leaves that bound unset.
    if (look.maximumHeight > 0) scroll->setMaximumHeight(look.maximumHeight);
    if (look.minimumHeight > 0) scroll->setMinimumHeight(look.minimumHeight);
    m_layout->addWidget(scroll, look.stretch);
    return scroll;
}

QVBoxLayout* makePanelColumn(QWidget* content, int spacing, bool mark) {
    if (mark) content->setProperty("panel-content", true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 12, 12);
    column->setSpacing(spacing);
    return column;
}

QVBoxLayout* TabbedCard::addPanel(const QString& key, const QString& panelId) {
    QScrollArea* scroll = makeScroll(key, panelId);
    // The inner widget has no parent until setWidget hands it to the scroll area.
    auto* inner = new QWidget;
    QVBoxLayout* column = makePanelColumn(inner, m_spec.look.spacing, m_spec.look.markContent);
    scroll->setWidget(inner);
    return column;
}

QScrollArea* TabbedCard::addPanel(const QString& key, const QString& panelId, QWidget* content) {
    QScrollArea* scroll = makeScroll(key, panelId);
    scroll->setWidget(content);
    return scroll;
}

std::unique_ptr<TabController> TabbedCard::finish(QObject* context,
                                                  std::function<void(const QString&)> onTab) {
    // The controller collects from the card, so widgets added after this call are not switched.
    auto tabs = std::make_unique<TabController>(
        TabController::create(m_card, m_spec.buttonKey, m_spec.panelKey));
    for (QPushButton* button : m_buttons) {
        QObject::connect(button, &QPushButton::clicked, context,
                         [controller = tabs.get(), button, onTab]() {
                             // A button without the key property never calls onTab.
                             if (const auto key = controller->getTabFromButton(button)) {
                                 onTab(*key);
                             }
                         });
    }
    return tabs;
}

}  // namespace quorvel::ui
