#pragma once

#include "stats_window/graphs_rules.h"

#include <QTransform>
#include <QWidget>
#include <vector>

class QVariantAnimation;

namespace quorvel::stats_window {

class DayZone;

// One trend chart surface: draws a ChartGeometry with QPainter, scaled from the chart's
// 676 x 226 units to the widget's size, and reveals it with a short animation after every
// redraw. Each day has an invisible zone that takes the keyboard focus (Left and Right move
// between days); pointer and focus on a day are reported so the tab can show the day's tooltip.
class TrendChart final : public QWidget {
    Q_OBJECT
public:
    TrendChart(ChartKind kind, QWidget* parent = nullptr);
    ~TrendChart() override;

    ChartKind kind() const { return m_kind; }

    // Replaces the whole chart and restarts its reveal.
    void showGeometry(ChartGeometry geometry);
    const ChartGeometry& chartGeometry() const { return m_geometry; }
    void setDark(bool dark);

    // Milliseconds into the reveal (its full length once it has finished).
    qint64 revealElapsedMs() const;
    bool isRevealing() const;
    // Ends the reveal at once, everything fully shown.
    void finishReveal();

    // The focusable zone of day `index`, or nullptr.
    QWidget* dayZoneWidget(int index) const;
    int dayZoneCount() const { return static_cast<int>(m_zones.size()); }
    // Moves the keyboard focus to day `index` (clamped to the days shown).
    void focusDay(int index);

    // Chart units to widget pixels and back.
    QTransform unitsToWidget() const;
    // The day whose zone holds a widget position, or -1.
    int dayAt(QPointF widgetPos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pointer is over day `index` (-1: over no day) at `pos` in this widget.
    void pointerOverDay(int index, QPoint pos);
    // The pointer left the surface.
    void pointerLeft();
    // A day's zone took the keyboard focus; `centre` is the zone's centre in this widget.
    void dayFocused(int index, QPoint centre);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class DayZone;
    void rebuildZones();
    void placeZones();
    void zoneFocused(int index);

    ChartKind m_kind;
    ChartGeometry m_geometry;
    bool m_dark = false;
    int m_focusedDay = -1;
    std::vector<DayZone*> m_zones;
    QVariantAnimation* m_reveal = nullptr;
};

}  // namespace quorvel::stats_window
