#include "app/main_page.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace quorvel::app {

MainPage::MainPage(host::BridgeClient bridge, QWidget* parent)
    : QWidget(parent), m_bridge(bridge) {
    setObjectName(QStringLiteral("app-root"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->addStretch(1);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("app-logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/images/QuorvelLogoDark.png"))
                        .scaledToHeight(72, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    layout->addStretch(1);
}

}  // namespace quorvel::app

namespace quorvel::app {

void MainPage::paintEvent(QPaintEvent*) {
    // The window has a transparent background (for the compact timer), so the page paints its
    // own.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#f4f7fb")));
}

}  // namespace quorvel::app
