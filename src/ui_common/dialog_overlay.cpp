/*
 * Covers its page with a translucent fill. The constructor matches the page's rectangle and
 * filters the page's events, so each page resize is followed, and each overlay resize refits the
 * card's width. Every pointer handler accepts its event, which keeps clicks and scrolling from
 * reaching the page.
 */
#include "ui_common/dialog_overlay.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace quorvel::ui {

namespace {
const QColor kBackdropColor(0x0b, 0x17, 0x28, 0x80);
}  // namespace

DialogOverlay::DialogOverlay(QWidget* page) : QWidget(page) {
    // This attribute keeps mouse events from passing up to the page even when they are not
    // handled.
    setAttribute(Qt::WA_NoMousePropagation);
    if (page) {
        setGeometry(page->rect());
        page->installEventFilter(this);
    }
}

void DialogOverlay::setCard(QWidget* card) {
    m_card = card;
    fitCard();
}

int DialogOverlay::cardWidthFor(int overlayWidth) {
    // A width of 300 gives 268, 1000 gives 440, and 20 gives 1 (20 − 32 would be −12).
    return std::clamp(overlayWidth - 2 * kCardMargin, 1, kCardMaxWidth);
}

bool DialogOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // Returning false lets the page handle its own resize as usual.
    return false;
}

void DialogOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitCard();
}

void DialogOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackdropColor);
}

void DialogOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void DialogOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void DialogOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void DialogOverlay::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void DialogOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void DialogOverlay::fitCard() {
    if (!m_card) return;
    m_card->setFixedWidth(cardWidthFor(width()));
}

}  // namespace quorvel::ui
