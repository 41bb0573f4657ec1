/*
 * Draws one statistics trend chart, either a line of breaks or a set of bars depending on the
 * kind, from a precomputed ChartGeometry laid out in fixed chart units that are scaled into the
 * widget. showGeometry stores the geometry, restarts the reveal animation and rebuilds one
 * invisible DayZone child per hit zone. paintEvent reads the animation's elapsed time to fade and
 * grow the data in. DayZone children turn arrow keys into focusDay calls and report focus back
 * through zoneFocused, which makes that day the chart's only tab stop and emits dayFocused. Mouse
 * positions go through the inverse of unitsToWidget to find the day under the pointer.
 */
#include "stats_window/trend_chart.h"

#include "stats_window/chart_legend.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace quorvel::stats_window {

namespace cs = chart_space;

// Room beside the chart's units, so labels centred on the first and last day are not cut off.
constexpr double kSidePadding = 10;

// An invisible day zone that takes the keyboard focus. Only one zone per chart is in the tab
// order at a time (the last one focused, today at first); Left and Right move between days.
class DayZone final : public QWidget {
public:
    // The zone lets mouse events through to the chart, so hover is handled by the chart's
    // mouseMoveEvent; ClickFocus keeps it out of the tab chain until rebuildZones or zoneFocused
    // promotes it.
    DayZone(TrendChart* chart, int index) : QWidget(chart), m_chart(chart), m_index(index) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::ClickFocus);
    }

    int index() const { return m_index; }

protected:
    // Navigation goes through focusDay, which clamps the index, so Left on the first day keeps the
    // focus on that day. Other keys reach QWidget so Tab and similar keys still work.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Left:
                m_chart->focusDay(m_index - 1);
                break;
            case Qt::Key_Right:
                m_chart->focusDay(m_index + 1);
                break;
            case Qt::Key_Home:
                m_chart->focusDay(0);
                break;
            case Qt::Key_End:
                m_chart->focusDay(m_chart->dayZoneCount() - 1);
                break;
            default:
                QWidget::keyPressEvent(event);
                return;
        }
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        m_chart->zoneFocused(m_index);
    }

    // A repaint is needed because paintEvent draws the focus frame only while the zone actually
    // has focus.
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        m_chart->update();
    }

private:
    TrendChart* m_chart;
    int m_index;
};

namespace {

// Treats the x of the baseline as the text's right end or centre. For example, 30 units of text
// centred at x 100 starts at 85.
void drawText(QPainter& p, QPointF baseline, const QString& text, Qt::Alignment align) {
    const QFontMetricsF metrics(p.font());
    const double width = metrics.horizontalAdvance(text);
    double x = baseline.x();
    if (align & Qt::AlignRight) x -= width;
    if (align & Qt::AlignHCenter) x -= width / 2;
    // Plain text: labels are never read as markup.
    p.drawText(QPointF(x, baseline.y()), text);
}

}  // namespace

TrendChart::TrendChart(ChartKind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setMouseTracking(true);
    setAccessibleName(chartAccessibleName(kind));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The animation's value is never read; valueChanged only triggers repaints, and paintEvent
    // uses currentTime() as the elapsed milliseconds.
    m_reveal = new QVariantAnimation(this);
    m_reveal->setStartValue(0);
    m_reveal->setEndValue(0);
    connect(m_reveal, &QVariantAnimation::valueChanged, this, [this]() { update(); });
}

TrendChart::~TrendChart() = default;

void TrendChart::showGeometry(ChartGeometry geometry) {
    m_geometry = std::move(geometry);
    m_reveal->stop();
    // Empty geometry gets no reveal. The duration is kept at least 1 ms, but the animation is
    // started only when the computed duration is positive.
    const int duration = m_geometry.empty() ? 0 : revealDurationMs(m_kind, m_geometry.rangeDays);
    m_reveal->setDuration(std::max(1, duration));
    m_reveal->setStartValue(0);
    m_reveal->setEndValue(duration);
    // Rewinding to 0 before rebuilding means any paint before the animation starts begins from the
    // start of the reveal.
    m_reveal->setCurrentTime(0);
    rebuildZones();
    if (duration > 0) m_reveal->start();
    update();
}

void TrendChart::setDark(bool dark) {
    if (m_dark == dark) return;
    m_dark = dark;
    update();
}

qint64 TrendChart::revealElapsedMs() const {
    return m_reveal->currentTime();
}

bool TrendChart::isRevealing() const {
    return m_reveal->state() == QAbstractAnimation::Running;
}

// Jumps to the last frame so the chart appears complete, and stops the animation so isRevealing
// turns false.
void TrendChart::finishReveal() {
    m_reveal->setCurrentTime(m_reveal->duration());
    m_reveal->stop();
    update();
}

QWidget* TrendChart::dayZoneWidget(int index) const {
    // An index out of range gives nullptr instead of failing.
    if (index < 0 || index >= dayZoneCount()) return nullptr;
    return m_zones[static_cast<std::size_t>(index)];
}

void TrendChart::focusDay(int index) {
    if (m_zones.empty()) return;
    // For example, with 7 zones, -1 becomes 0 and 7 becomes 6. Setting the focus fires
    // focusInEvent, which calls zoneFocused.
    const int clamped = std::clamp(index, 0, dayZoneCount() - 1);
    m_zones[static_cast<std::size_t>(clamped)]->setFocus(Qt::OtherFocusReason);
}

void TrendChart::zoneFocused(int index) {
    // The focused day becomes the chart's one tab stop.
    for (DayZone* zone : m_zones) {
        zone->setFocusPolicy(zone->index() == index ? Qt::StrongFocus : Qt::ClickFocus);
    }
    m_focusedDay = index;
    update();
    // The centre is in the chart's coordinates, since each zone is a child of the chart.
    if (DayZone* zone = m_zones[static_cast<std::size_t>(index)]) {
        emit dayFocused(index, zone->geometry().center());
    }
}

QTransform TrendChart::unitsToWidget() const {
    // Keeps the chart's aspect ratio. The scale is the smaller of the width ratio (after padding
    // on both sides) and the height ratio, and the leftover space is split evenly so the chart
    // stays centred.
    const double room = std::max(1.0, width() - 2 * kSidePadding);
    const double scale = std::min(room / cs::kWidth, height() / cs::kHeight);
    const double dx = (width() - cs::kWidth * scale) / 2;
    const double dy = (height() - cs::kHeight * scale) / 2;
    return QTransform(scale, 0, 0, scale, dx, dy);
}

int TrendChart::dayAt(QPointF widgetPos) const {
    bool invertible = false;
    // Maps the widget pixel back into chart units and hit-tests it against the zone rectangles,
    // where the first match wins. The result is -1 off every day, or when the scale is zero (a
    // zero-height widget) and the transform cannot be inverted.
    const QPointF unit = unitsToWidget().inverted(&invertible).map(widgetPos);
    if (!invertible) return -1;
    for (const HitZone& zone : m_geometry.zones) {
        if (zone.rect.contains(unit)) return zone.index;
    }
    return -1;
}

int TrendChart::heightForWidth(int width) const {
    // The height that keeps the chart's aspect ratio for the padded width, matching how
    // unitsToWidget scales.
    const double room = std::max(1.0, width - 2 * kSidePadding);
    return static_cast<int>(std::lround(room * cs::kHeight / cs::kWidth));
}

QSize TrendChart::sizeHint() const {
    return QSize(static_cast<int>(cs::kWidth + 2 * kSidePadding), static_cast<int>(cs::kHeight));
}

QSize TrendChart::minimumSizeHint() const {
    return QSize(240, heightForWidth(240));
}

void TrendChart::rebuildZones() {
    // Focus is checked before the zones are deleted, so the focus can be moved to today after the
    // rebuild.
    const bool hadFocus = std::any_of(m_zones.begin(), m_zones.end(),
                                      [](const DayZone* zone) { return zone->hasFocus(); });
    // Resetting m_focusedDay keeps paintEvent from drawing a frame for a day that no longer
    // exists.
    for (DayZone* zone : m_zones) delete zone;
    m_zones.clear();
    m_focusedDay = -1;
    const QString tag = chartKindTag(m_kind);
    for (const HitZone& hit : m_geometry.zones) {
        auto* zone = new DayZone(this, hit.index);
        // For example, index 3 gets the name "stats-<tag>-chart-day-3", with the tag taken from
        // the chart kind.
        zone->setObjectName(QStringLiteral("stats-%1-chart-day-%2").arg(tag).arg(hit.index));
        zone->setProperty("data-stats-chart-type", tag);
        zone->setProperty("data-stats-day-index", hit.index);
        zone->setAccessibleName(hit.accessibleText);
        m_zones.push_back(zone);
    }
    // Today is the chart's tab stop until another day is focused.
    if (!m_zones.empty()) m_zones.back()->setFocusPolicy(Qt::StrongFocus);
    // Zones are positioned before they are shown, so they never appear with an empty geometry.
    placeZones();
    for (DayZone* zone : m_zones) zone->show();
    if (hadFocus && !m_zones.empty()) m_zones.back()->setFocus(Qt::OtherFocusReason);
}

void TrendChart::placeZones() {
    const QTransform transform = unitsToWidget();
    // Zones and geometry.zones correspond by position. toAlignedRect rounds outward to whole
    // pixels, so a zone covers its full day rectangle.
    for (std::size_t i = 0; i < m_zones.size() && i < m_geometry.zones.size(); ++i) {
        m_zones[i]->setGeometry(transform.mapRect(m_geometry.zones[i].rect).toAlignedRect());
    }
}

void TrendChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeZones();
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
    // Reports -1 when the pointer is over no day, together with the pointer's position in widget
    // coordinates.
    emit pointerOverDay(dayAt(event->position()), event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TrendChart::leaveEvent(QEvent* event) {
    emit pointerLeft();
    QWidget::leaveEvent(event);
}

void TrendChart::paintEvent(QPaintEvent*) {
    // Empty geometry leaves the widget blank.
    if (m_geometry.empty()) return;
    const ChartColors colors = chartColors(m_dark);
    const qint64 elapsed = m_reveal->currentTime();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on, everything is drawn in chart units. Pen widths, the 11-pixel font and the
    // offsets below all scale with the widget.
    p.setTransform(unitsToWidget());
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);

    // Grid and value labels.
    for (const AxisTick& tick : m_geometry.ticks) {
        p.setPen(QPen(colors.grid, 1));
        p.drawLine(QPointF(cs::kPlotLeft, tick.y), QPointF(cs::kPlotRight, tick.y));
        p.setPen(colors.axisText);
        drawText(p, tick.labelAnchor, QString::number(tick.value), Qt::AlignRight);
    }

    // Goal pace.
    QPen goalPen(colors.goal, 1.4);
    goalPen.setDashPattern({4, 3});
    p.setPen(goalPen);
    p.drawLine(QPointF(cs::kPlotLeft, m_geometry.goalY), QPointF(cs::kPlotRight, m_geometry.goalY));
    // Its label goes where it covers none of the data.
    const QFontMetricsF metrics(p.font());
    // The label box gets 2 units of extra width beyond the text's advance. goalLabelRect places it
    // away from the data.
    const QSizeF labelSize(metrics.horizontalAdvance(m_geometry.goalLabel) + 2, metrics.height());
    p.setPen(colors.goal);
    p.drawText(goalLabelRect(m_geometry, labelSize), Qt::AlignCenter, m_geometry.goalLabel);

    // Streak bands.
    p.setPen(Qt::NoPen);
    // The bands are drawn after the grid and goal line but before the data, so points and bars sit
    // on top of them.
    for (const StreakBand& band : m_geometry.bands) {
        p.setBrush(band.current ? colors.bandCurrent : colors.band);
        p.drawRect(band.rect);
    }

    if (m_kind == ChartKind::Breaks) {
        // The whole line, area and points fade in together while sliding up from 8 units below
        // into place.
        const double progress = lineRevealProgress(elapsed);
        p.save();
        p.setOpacity(progress);
        p.translate(0, (1 - progress) * 8);
        if (!m_geometry.area.empty()) {
            QPolygonF area;
            for (const QPointF& point : m_geometry.area) area << point;
            p.setPen(Qt::NoPen);
            p.setBrush(colors.area);
            p.drawPolygon(area);
        }
        // A polyline needs at least two points, so a single day shows only its point.
        if (m_geometry.line.size() > 1) {
            QPolygonF line;
            for (const QPointF& point : m_geometry.line) line << point;
            QPen linePen(colors.line, 2.2);
            linePen.setJoinStyle(Qt::RoundJoin);
            linePen.setCapStyle(Qt::RoundCap);
            p.setPen(linePen);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(line);
        }
        for (const ChartPoint& point : m_geometry.points) {
            p.setBrush(point.perfect ? colors.perfect : colors.pointFill);
            // Points in the current streak get a thicker outline in the streak colour; perfect
            // days get their own fill.
            p.setPen(point.currentStreak ? QPen(colors.streak, 2.6) : QPen(colors.line, 1.6));
            p.drawEllipse(point.centre, cs::kPointRadius, cs::kPointRadius);
        }
        p.restore();
    } else {
        for (const ChartBar& bar : m_geometry.bars) {
            // Each bar has its own progress, taken from its index. A bar at 0 is skipped entirely.
            const double progress = barRevealProgress(elapsed, bar.index);
            if (progress <= 0) continue;
            QRectF rect = bar.rect;
            // Bars grow upward from their base; for example, a bar 40 units high at progress 0.25
            // is drawn 10 high.
            rect.setTop(rect.bottom() - rect.height() * progress);
            p.save();
            p.setOpacity(progress);
            p.setBrush(bar.perfect ? colors.perfect : colors.bar);
            if (bar.currentStreak) {
                p.setPen(QPen(colors.streak, 1.8));
            } else {
                p.setPen(Qt::NoPen);
            }
            p.drawRoundedRect(rect, 2, 2);
            p.restore();
        }
    }

    // Day labels.
    p.setPen(colors.axisText);
    for (const DayLabel& label : m_geometry.labels) {
        drawText(p, label.anchor, label.text, Qt::AlignHCenter);
    }

    // The day that holds the keyboard focus.
    if (m_focusedDay >= 0 && m_focusedDay < dayZoneCount() &&
        m_zones[static_cast<std::size_t>(m_focusedDay)]->hasFocus()) {
        QPen focusPen(colors.focus, 1.2);
        focusPen.setDashPattern({2, 2});
        p.setPen(focusPen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_geometry.zones[static_cast<std::size_t>(m_focusedDay)].rect.adjusted(
            0.5, 0.5, -0.5, -0.5));
    }
}

}  // namespace quorvel::stats_window
