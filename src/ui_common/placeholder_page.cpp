#include "ui_common/placeholder_page.h"

#include "ui_common/class_flag.h"
#include "ui_common/return_to_main_window.h"

#include <QLabel>
#include <QPainter>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

const char kStyle[] = R"(
#aux-page-root[theme-light="true"] QLabel { color: #111827; }
#aux-page-root[theme-dark="true"] QLabel { color: #f8fafc; }
#aux-page-title { font-size: 26px; font-weight: 700; }
QPushButton#back-to-main-btn {
    padding: 8px 20px; border-radius: 10px; font-weight: 600;
    color: #0f172a; background: #ffffff; border: 1px solid #cbd5e1;
}
QPushButton#back-to-main-btn:hover { background: #f0fdfa; border-color: #14b8a6; }
#aux-page-root[theme-dark="true"] QPushButton#back-to-main-btn {
    color: #e2e8f0; background: #1e293b; border: 1px solid #334155;
}
)";

}  // namespace

PlaceholderPage::PlaceholderPage(host::WindowSystem& windows, const host::WindowSpec& def,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aux-page-root"));
    setStyleSheet(QString::fromLatin1(kStyle));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(24);
    layout->addStretch(1);
    auto* title = new QLabel(def.title, this);
    title->setObjectName(QStringLiteral("aux-page-title"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_back = new QPushButton(QStringLiteral("Back to main"), this);
    m_back->setObjectName(QStringLiteral("back-to-main-btn"));
    layout->addWidget(m_back, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    m_dark = QUrlQuery(def.query).queryItemValue(QStringLiteral("theme")) == QLatin1String("dark");
    setClassFlag(this, "theme-dark", m_dark);
    setClassFlag(this, "theme-light", !m_dark);
    repolish(this, /*descendants=*/true);

    returnToMainWindow(
        {.button = m_back, .windows = windows, .thisLabel = def.label, .source = def.label});
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     QColor(m_dark ? QStringLiteral("#0f172a") : QStringLiteral("#f4f7fb")));
}

}  // namespace quorvel::ui
