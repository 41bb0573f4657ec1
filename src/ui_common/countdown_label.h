#pragma once

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QStaticText>
#include <QString>
#include <QVector>

namespace quorvel::ui {

// A label for a countdown that changes every second ("Next break in 54:57").
//
// A plain QLabel asks its window to lay itself out again on every new text, then repaints its
// whole area, measuring and shaping the text anew. This label sizes itself once for the widest
// text of the same shape (every digit the font's widest one) and gives every digit a cell of
// that width. A new value of the same shape then repaints only the cells whose digit changed,
// from glyphs laid out once. The size and the cells are worked out again only when the shape
// changes ("Ready: 55:00" becoming "Next break in 54:59") or the font does. The text is always
// centred; text() and assistive technology see it as in any label.
class CountdownLabel final : public QLabel {
public:
    // `fixedHeight`: the label's height is also its natural one. When false, the caller keeps
    // the height it sets itself and only the width follows the text.
    explicit CountdownLabel(QWidget* parent = nullptr, bool fixedHeight = true);

    // Shows `text`; touches nothing when it is the text already shown.
    void setCountdown(const QString& text);

    // A plain colour the label lies on. When set, the label paints it under its text itself
    // and the widgets beneath it are not asked to repaint every second; only for a label
    // whose whole area shows exactly that colour. An invalid colour ends it.
    void setBackdrop(const QColor& color);

    // `text` with every decimal digit replaced by `digit`.
    static QString shapeOf(const QString& text, QChar digit = QLatin1Char('0'));

    // Where the text's characters are drawn, in the label's coordinates: one entry per run of
    // non-digits and one per digit. Empty until a text is shown.
    struct Run {
        qsizetype start = 0;  // index into the text
        qsizetype length = 0;
        bool digit = false;
        qreal x = 0;  // the run's left edge (the cell's, for a digit)
        qreal width = 0;
    };
    const QVector<Run>& runs() const { return m_runs; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    void layOut();
    QRect cellRect(const Run& run) const;
    const QStaticText& glyphs(const QString& text);

    bool m_fixedHeight;
    QString m_shape;
    QColor m_backdrop;
    QVector<Run> m_runs;
    qreal m_digitWidth = 0;
    qreal m_digitAdvance[10] = {};
    QHash<QString, QStaticText> m_glyphs;
};

}  // namespace quorvel::ui
