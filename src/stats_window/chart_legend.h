#pragma once

#include "stats_window/graphs_rules.h"

#include <QColor>
#include <QWidget>
#include <vector>

// The trend charts' colours, and the legend under each chart that names its marks.
namespace quorvel::stats_window {

struct ChartColors {
    QColor grid, axisText, goal, band, bandCurrent, area, line, pointFill, perfect, streak, bar,
        focus;
};
ChartColors chartColors(bool dark);

class LegendSwatch;

// One small sample of each mark with its words (chartLegend), in a row under the chart, drawn
// in the chart's own colours.
class ChartLegend final : public QWidget {
public:
    ChartLegend(ChartKind kind, QWidget* parent = nullptr);
    void setDark(bool dark);

private:
    std::vector<LegendSwatch*> m_swatches;
};

}  // namespace quorvel::stats_window
