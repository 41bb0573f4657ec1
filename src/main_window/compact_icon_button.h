#pragma once

#include "main_window/theme.h"

#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <algorithm>

namespace quorvel::main_window {

// The small square buttons of the compact timer. Their texts stay the buttons' names for
// assistive technology; on screen they are an icon, drawn only while revealed (pointer over
// the window or focus inside it). Unrevealed they also let the pointer through, so a press
// there moves the window like any other spot of the compact surface.
class CompactIconButton final : public QPushButton {
public:
    enum class Glyph { Clock, Expand, Play };

    CompactIconButton(const QString& text, Glyph glyph, int size, QWidget* parent)
        : QPushButton(text, parent), m_glyph(glyph) {
        setFixedSize(size, size);
        setCursor(Qt::ArrowCursor);
        setRevealed(false);
    }

    void setRevealed(bool revealed) {
        m_revealed = revealed;
        setAttribute(Qt::WA_TransparentForMouseEvents, !revealed);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_revealed) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool hot = underMouse() || isDown();
        painter.setBrush(hot ? QColor(0xf0, 0xfd, 0xfa) : QColor(255, 255, 255, 245));
        painter.setPen(hasFocus() ? QPen(theme::accent(), 2) : QPen(QColor(0xcb, 0xd5, 0xe1), 1));
        painter.drawRoundedRect(box, 8, 8);

        const QColor ink = isEnabled() ? theme::accentDeep() : QColor(0x94, 0xa3, 0xb8);
        const qreal s = width();
        const auto at = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
        QPen pen(ink, std::max(1.6, s / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (m_glyph) {
            case Glyph::Clock:
                painter.drawEllipse(at(0.5, 0.5), s * 0.28, s * 0.28);
                painter.drawLine(at(0.5, 0.5), at(0.5, 0.33));
                painter.drawLine(at(0.5, 0.5), at(0.63, 0.57));
                break;
            case Glyph::Expand:
                painter.drawLine(at(0.32, 0.68), at(0.68, 0.32));
                painter.drawPolyline(QPolygonF({at(0.42, 0.32), at(0.68, 0.32), at(0.68, 0.58)}));
                break;
            case Glyph::Play: {
                painter.setPen(Qt::NoPen);
                painter.setBrush(ink);
                painter.drawPolygon(QPolygonF({at(0.38, 0.28), at(0.38, 0.72), at(0.74, 0.5)}));
                break;
            }
        }
    }

private:
    Glyph m_glyph;
    bool m_revealed = false;
};

}  // namespace quorvel::main_window
