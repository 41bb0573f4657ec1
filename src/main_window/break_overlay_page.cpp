/*
 * Builds the centred column of text shown on the break overlays and paints a vertical gradient
 * behind it. The theme starts as "light" and is replaced once from the document owner, at once
 * when it has already loaded, otherwise on its first loaded signal. The chosen theme sets the
 * "theme-dark" or "theme-light" class flag the overlay style sheet reads, picks the gradient
 * colours and is announced through themeLoaded.
 */
#include "main_window/break_overlay_page.h"

#include "ui_common/style_sheet.h"

#include "host/logging.h"
#include "main_window/main_window_logging.h"
#include "main_window/theme.h"
#include "ui_common/class_flag.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel::main_window {

namespace {

QLabel* addLine(QVBoxLayout* layout, QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

}  // namespace

BreakOverlayPage::BreakOverlayPage(const session::DocumentOwner& document, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("break-overlay-root"));
    setStyleSheet(ui::loadStyleSheet(QStringLiteral(":/styles/overlay.qss")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(16);
    layout->addStretch(1);
    addLine(layout, this, "break-overlay-title", QStringLiteral("Break Time"));
    addLine(layout, this, "break-overlay-heading", QStringLiteral("Time to stand up."));
    addLine(layout, this, "break-overlay-message",
            QStringLiteral("Break in progress on every screen."));
    addLine(layout, this, "break-overlay-note",
            QStringLiteral("Resume work is only available on your main break window."));
    layout->addStretch(1);

    // Applied before the document is read, so the page is styled and paintable even if loading
    // never finishes.
    applyTheme(QStringLiteral("light"));
    if (document.isLoaded()) {
        takeStoredTheme(document);
    } else {
        connect(&document, &session::DocumentOwner::loaded, this,
                [this, &document]() { takeStoredTheme(document); }, Qt::SingleShotConnection);
    }
}

void BreakOverlayPage::takeStoredTheme(const session::DocumentOwner& document) {
    QString theme = QStringLiteral("light");
    // A load error takes precedence over an unreadable file; both keep "light" and only log.
    if (!document.loadError().isEmpty()) {
        qCCritical(lcBreakOverlay).noquote() << "failed to load preferences" << document.loadError();
    } else if (document.holdsUnreadableFile()) {
        // The owner fell back to the defaults; the reason is in the persistence log.
        qCCritical(lcBreakOverlay).noquote() << "failed to load preferences"
                                             << "the state document could not be read";
    } else {
        theme = QString::fromStdString(document.preferences().appTheme);
    }
    applyTheme(theme);
    m_themeLoaded = true;
    emit themeLoaded(m_theme);
}

void BreakOverlayPage::applyTheme(const QString& theme) {
    // Anything but exactly "dark" becomes "light", so m_theme only ever holds these two values.
    m_theme = theme == QLatin1String("dark") ? theme : QStringLiteral("light");
    const bool dark = m_theme == QLatin1String("dark");
    ui::setClassFlag(this, "theme-dark", dark);
    ui::setClassFlag(this, "theme-light", !dark);
    // Repolishing the page and its children makes the style sheet re-evaluate the changed class
    // flags; update() then repaints the gradient.
    ui::repolish(this, /*descendants=*/true);
    update();
}

void BreakOverlayPage::paintEvent(QPaintEvent*) {
    const theme::Backdrop backdrop = theme::breakBackdrop(m_theme == QLatin1String("dark"));
    // The gradient runs from the top edge to the bottom edge of the current rect, so it stretches
    // with the window.
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, backdrop.top);
    gradient.setColorAt(1, backdrop.bottom);
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}

}  // namespace quorvel::main_window
