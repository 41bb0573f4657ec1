/*
 * Builds the placeholder page in one pass: a centred title and the back button between two equal
 * stretches, a light or dark theme read from the window's query, matching style classes on the
 * root, and the back button wired to return to the main window. paintEvent fills the background
 * from the same m_dark flag, so the fill agrees with the style classes.
 */
#include "ui_common/placeholder_page.h"

#include "ui_common/class_flag.h"
#include "ui_common/return_to_main_window.h"
#include "ui_common/style_sheet.h"

#include <QLabel>
#include <QPainter>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvel::ui {

PlaceholderPage::PlaceholderPage(host::WindowSystem& windows, const host::WindowSpec& def,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aux-page-root"));
    setStyleSheet(loadStyleSheet(QStringLiteral(":/styles/placeholder.qss")));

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

    // Only the exact value "dark" selects the dark theme; "theme=light", another value or an empty
    // query all leave m_dark false.
    m_dark = QUrlQuery(def.query).queryItemValue(QStringLiteral("theme")) == QLatin1String("dark");
    setClassFlag(this, "theme-dark", m_dark);
    setClassFlag(this, "theme-light", !m_dark);
    // The flags are set on the root after its children exist, so descendants are repolished as
    // well and pick up rules that depend on the root's classes.
    repolish(this, /*descendants=*/true);

    // The window's own label is both the window to close and the tag of its log lines.
    returnToMainWindow(
        {.button = m_back, .windows = windows, .thisLabel = def.label, .source = def.label});
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     QColor(m_dark ? QStringLiteral("#0f172a") : QStringLiteral("#f4f7fb")));
}

}  // namespace quorvel::ui
