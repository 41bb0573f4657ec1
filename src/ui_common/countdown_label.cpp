/*
 * Lays out a countdown as cells: each digit gets a cell as wide as the font's widest digit, and
 * each run of non-digits gets its measured width. setCountdown compares the new text's shape
 * (digits turned to '0') with the stored one. A new shape or length refits the fixed size (fit)
 * and rebuilds the runs (layOut); the same shape repaints only the digit cells that changed. Font,
 * style or contents changes clear the glyph cache and redo both steps, and a resize redoes layOut.
 * paintEvent draws each damaged run from cached static text.
 */
#include "ui_common/countdown_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <cmath>

namespace quorvel::ui {

namespace {

// Anti-aliased glyph edges may reach a little past their advance.
constexpr int kBleed = 2;

}  // namespace

CountdownLabel::CountdownLabel(QWidget* parent, bool fixedHeight)
    : QLabel(parent), m_fixedHeight(fixedHeight) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
}

// With the default '0', texts with the same layout compare equal whatever their digits: "54:57"
// and "12:03" both give "00:00".
QString CountdownLabel::shapeOf(const QString& text, QChar digit) {
    QString shape = text;
    for (QChar& c : shape) {
        if (c.isDigit()) c = digit;
    }
    return shape;
}

void CountdownLabel::setCountdown(const QString& text) {
    const QString before = this->text();
    if (text == before) return;
    const QString shape = shapeOf(text);
    // A text set past this function (plain setText) counts as a new shape.
    if (shape != m_shape || before.size() != text.size()) {
        m_shape = shape;
        fit();
        setText(text);
        layOut();
        return;
    }
    // Same shape: only the cells whose digit changed are repainted. The label's own request
    // to repaint all of itself is held back while its text changes.
    QRegion changed;
    // A digit run is one character long, so comparing the character at run.start is enough:
    // "54:57" to "54:56" marks only the last cell.
    for (const Run& run : m_runs) {
        if (run.digit && text.at(run.start) != before.at(run.start)) changed += cellRect(run);
    }
    // The earlier state is put back afterwards, so a caller that had already disabled updates
    // keeps it; meanwhile setText's own request to repaint the whole label has no effect.
    const bool held = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, held);
    update(changed);
}

void CountdownLabel::setBackdrop(const QColor& color) {
    if (color == m_backdrop) return;
    m_backdrop = color;
    // The opaque flag stops Qt from painting the widgets beneath first; paintEvent fills the
    // backdrop in their place.
    setAttribute(Qt::WA_OpaquePaintEvent, color.isValid());
    update();
}

void CountdownLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange) {
        // The cached glyphs were prepared with the old font and must not be reused.
        m_glyphs.clear();
        fit();
        layOut();
    }
}

// Only a strictly larger advance replaces the widest digit, so among equally wide digits the
// lowest one is used. Example: a widest digit of 9.3 and a colon of 3.5 make "00:00" measure about
// 40.7, which rounds up to 41; adding 2 × kBleed gives 45, plus the margins.
void CountdownLabel::fit() {
    const QFontMetricsF metrics(font());
    m_digitWidth = 0;
    QChar widest = QLatin1Char('0');
    for (char c = '0'; c <= '9'; ++c) {
        const qreal advance = metrics.horizontalAdvance(QLatin1Char(c));
        m_digitAdvance[c - '0'] = advance;
        if (advance > m_digitWidth) {
            m_digitWidth = advance;
            widest = QLatin1Char(c);
        }
    }
    const QSizeF textSize = metrics.size(Qt::TextSingleLine, shapeOf(m_shape, widest));
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    const int width = static_cast<int>(std::ceil(textSize.width())) + margins.left() +
                      margins.right() + extra + 2 * kBleed;
    const int height =
        static_cast<int>(std::ceil(textSize.height())) + margins.top() + margins.bottom() + extra;
    // The bounds are set only when they differ, so an unchanged shape causes no new size
    // constraint.
    if (m_fixedHeight) {
        if (minimumSize() != QSize(width, height) || maximumSize() != QSize(width, height)) {
            setFixedSize(width, height);
        }
    } else if (minimumWidth() != width || maximumWidth() != width) {
        setFixedWidth(width);
    }
}

void CountdownLabel::layOut() {
    m_runs.clear();
    const QFontMetricsF metrics(font());
    const QString& shape = m_shape;
    qreal x = 0;
    // "Next break in 00:00" gives six runs: "Next break in " (14 characters), two digits, ":", and
    // two digits.
    for (qsizetype i = 0; i < shape.size();) {
        Run run;
        run.start = i;
        run.digit = shape.at(i).isDigit();
        if (run.digit) {
            run.length = 1;
            run.width = m_digitWidth;
        } else {
            qsizetype end = i;
            while (end < shape.size() && !shape.at(end).isDigit()) ++end;
            run.length = end - i;
            run.width = metrics.horizontalAdvance(shape.mid(i, run.length));
        }
        run.x = x;
        x += run.width;
        i += run.length;
        m_runs.push_back(run);
    }
    // Centred in the contents, as the label's alignment says.
    const qreal left = contentsRect().left() + (contentsRect().width() - x) / 2;
    for (Run& run : m_runs) run.x += left;
    update();
}

void CountdownLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    layOut();
}

QRect CountdownLabel::cellRect(const Run& run) const {
    // Flooring, ceiling and kBleed on each side make the rectangle cover the anti-aliased edges of
    // the old glyph, so none of it is left behind after a repaint.
    const int left = static_cast<int>(std::floor(run.x)) - kBleed;
    const int right = static_cast<int>(std::ceil(run.x + run.width)) + kBleed;
    return QRect(left, 0, right - left, height());
}

// Entries are keyed by the piece of text and are dropped only on a font, style or contents change.
const QStaticText& CountdownLabel::glyphs(const QString& text) {
    auto found = m_glyphs.find(text);
    if (found == m_glyphs.end()) {
        QStaticText prepared(text);
        prepared.setTextFormat(Qt::PlainText);
        prepared.setPerformanceHint(QStaticText::AggressiveCaching);
        prepared.prepare(QTransform(), font());
        found = m_glyphs.insert(text, prepared);
    }
    return *found;
}

void CountdownLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_backdrop.isValid()) {
        // Source mode replaces the pixels, alpha included, so a translucent backdrop clears the
        // old glyphs instead of blending over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), m_backdrop);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const QString shown = text();
    // The runs index into the text by position. A text of a different length, set with plain
    // setText, does not match them, so only the backdrop is painted.
    if (shown.size() != m_shape.size()) return;
    const QFontMetricsF metrics(font());
    const qreal top = contentsRect().top() + (contentsRect().height() - metrics.height()) / 2;
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    for (const Run& run : m_runs) {
        // Runs outside the damaged region, the unchanged cells after setCountdown, are skipped.
        if (!event->region().intersects(cellRect(run))) continue;
        const QString piece = shown.mid(run.start, run.length);
        qreal x = run.x;
        const int value = piece.at(0).digitValue();
        // The digit is centred in its cell. In a 9.3-wide cell, a '1' with an advance of 6 moves
        // right by 1.65. The range check keeps the index inside m_digitAdvance.
        if (run.digit && value >= 0 && value <= 9) x += (run.width - m_digitAdvance[value]) / 2;
        painter.drawStaticText(QPointF(x, top), glyphs(piece));
    }
}

}  // namespace quorvel::ui
