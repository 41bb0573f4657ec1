/*
 * Draws the trend charts' palette into small legend samples and lays them out in a row with their
 * captions. chartColors gives one palette for light mode and one for dark. ChartLegend asks
 * chartLegend for the kind's entries and creates one LegendSwatch and one label for each entry. It
 * keeps the swatches so setDark can pass a mode change on to each of them. A swatch rebuilds the
 * palette on every paint, so a mode change only needs a repaint.
 */
#include "stats_window/chart_legend.h"

#include "ui_common/palette.h"
#include "ui_common/widget_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel::stats_window {

// In light mode the line, bar and focus colours come from the shared palette's accent pair; dark
// mode uses fixed colours for them. The band colours carry alpha, so streak runs tint the plot
// without covering it.
ChartColors chartColors(bool dark) {
    const QColor accent = ui::palette::accent();
    const QColor deep = ui::palette::accentDeep();
    ChartColors c;
    c.grid = dark ? QColor(0x1f, 0x29, 0x37) : QColor(0xe2, 0xe8, 0xf0);
    c.axisText = dark ? QColor(0x94, 0xa3, 0xb8) : QColor(0x64, 0x74, 0x8b);
    c.goal = dark ? QColor(0xfb, 0xbf, 0x24) : QColor(0xd9, 0x77, 0x06);
    c.band = dark ? QColor(45, 212, 191, 28) : QColor(20, 184, 166, 26);
    c.bandCurrent = dark ? QColor(52, 211, 153, 64) : QColor(16, 185, 129, 56);
    c.area = dark ? QColor(94, 234, 212, 40) : QColor(20, 184, 166, 40);
    c.line = dark ? QColor(0x5e, 0xea, 0xd4) : deep;
    c.pointFill = dark ? QColor(0x0f, 0x17, 0x2a) : QColor(Qt::white);
    c.perfect = dark ? QColor(0x34, 0xd3, 0x99) : QColor(0x10, 0xb9, 0x81);
    c.streak = dark ? QColor(0x6e, 0xe7, 0xb7) : QColor(0x04, 0x78, 0x57);
    c.bar = dark ? QColor(0x2d, 0xd4, 0xbf) : accent;
    c.focus = dark ? QColor(0x5e, 0xea, 0xd4) : deep;
    return c;
}

// A sample of one mark as the chart draws it.
class LegendSwatch final : public QWidget {
public:
    // The fixed 22 by 14 size gives every sample in the row the same room, whatever its mark.
    LegendSwatch(ChartKind kind, LegendMark mark, QWidget* parent)
        : QWidget(parent), m_kind(kind), m_mark(mark) {
        setFixedSize(22, 14);
    }
    // The repaint is skipped when the mode has not changed.
    void setDark(bool dark) {
        if (dark == m_dark) return;
        m_dark = dark;
        update();
    }

protected:
    // Everything is drawn inside the widget's rect inset by one pixel. Current streak and Perfect
    // day look different on each chart kind. On the breaks chart they are a tinted band with a
    // ringed point and a filled point. On the routines chart they are bars.
    void paintEvent(QPaintEvent*) override {
        const ChartColors colors = chartColors(m_dark);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QPointF centre = box.center();
        // point draws a small dot at the box centre; bar draws a rounded column 8 wide, centred
        // horizontally and spanning the box's height.
        const auto point = [&](const QColor& fill, const QPen& pen) {
            p.setBrush(fill);
            p.setPen(pen);
            p.drawEllipse(centre, 3.4, 3.4);
        };
        const auto bar = [&](const QColor& fill, const QPen& pen) {
            p.setBrush(fill);
            p.setPen(pen);
            p.drawRoundedRect(QRectF(centre.x() - 4, box.top() + 1, 8, box.height() - 1), 2, 2);
        };
        const bool breaks = m_kind == ChartKind::Breaks;
        switch (m_mark) {
            case LegendMark::Line:
                p.setPen(QPen(colors.line, 2.2));
                p.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
                point(colors.pointFill, QPen(colors.line, 1.6));
                break;
            case LegendMark::Bar:
                bar(colors.bar, Qt::NoPen);
                break;
            case LegendMark::StreakRun:
                p.fillRect(box, colors.band);
                break;
            case LegendMark::CurrentStreak:
                if (breaks) {
                    p.fillRect(box, colors.bandCurrent);
                    point(colors.pointFill, QPen(colors.streak, 2.6));
                } else {
                    bar(colors.bar, QPen(colors.streak, 1.8));
                }
                break;
            case LegendMark::PerfectDay:
                if (breaks) {
                    point(colors.perfect, QPen(colors.line, 1.6));
                } else {
                    bar(colors.perfect, Qt::NoPen);
                }
                break;
        }
    }

private:
    ChartKind m_kind;
    LegendMark m_mark;
    bool m_dark = false;
};

// A 10-pixel gap goes between entries (not before the first) on top of the 6-pixel layout spacing.
// The trailing stretch keeps the row packed to the left.
ChartLegend::ChartLegend(ChartKind kind, QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Legend"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    bool first = true;
    for (const LegendEntry& entry : chartLegend(kind)) {
        if (!first) layout->addSpacing(10);
        first = false;
        auto* swatch = new LegendSwatch(kind, entry.mark, this);
        m_swatches.push_back(swatch);
        layout->addWidget(swatch);
        QLabel* text = ui::makeLabel(this, nullptr, entry.text);
        text->setProperty("stats-graph-note", true);
        layout->addWidget(text);
    }
    layout->addStretch(1);
}

// Only the swatches are told about the mode; the labels are not touched here.
void ChartLegend::setDark(bool dark) {
    for (LegendSwatch* swatch : m_swatches) swatch->setDark(dark);
}

}  // namespace quorvel::stats_window
