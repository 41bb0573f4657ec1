#pragma once

#include "host/clock.h"
#include "model/stats.h"
#include "stats_window/graphs_rules.h"

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace quorvel::stats_window {

class ChartLegend;
class TrendChart;

// The Graphs tab of the statistics window: the weekly recap with today's focus, the 7/30/90-day
// range buttons and the two trend charts with their summaries and the day tooltip. The window
// renders every record it shows into it; the tab keeps a copy so a range change redraws without
// the window.
class GraphsTab final : public QWidget {
    Q_OBJECT
public:
    GraphsTab(host::Clock& clock, QWidget* parent = nullptr);
    ~GraphsTab() override;

    // Shows the record as of `nowMs` (epoch ms) in the current range and keeps a copy of it.
    void render(const model::StatsRecord& record, qint64 nowMs);
    // Switches between the light and the dark look.
    void setDark(bool dark);
    bool isDark() const { return m_dark; }

    // The range in days: 7, 30 or 90.
    int rangeDays() const { return m_range; }
    // Selects a range as its button does (redraws when it changes).
    void selectRange(int days);
    // Hides the day tooltip (also done when the tab is hidden).
    void hideTooltip();

    TrendChart* breaksChart() const { return m_breaksChart; }
    TrendChart* routinesChart() const { return m_routinesChart; }
    // The tooltip's chart and day while it is shown.
    std::optional<std::pair<ChartKind, int>> tooltipDay() const { return m_tooltipDay; }

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildRecap();
    QWidget* buildRangeGroup();
    QWidget* buildChartCard(ChartKind kind, const QString& title, const char* summaryId,
                            QLabel** summary, TrendChart** chart);
    void buildTooltip();
    void markRangeButtons();
    void redraw(qint64 nowMs);
    void renderFocus(qint64 nowMs);
    void lockFocus();
    void showTooltip(ChartKind kind, int index, QPoint posInChart);
    void onFocusChanged(QWidget* old, QWidget* now);

    host::Clock& m_clock;
    std::optional<model::StatsRecord> m_record;
    int m_range = 7;
    TrendSeries m_series;
    TodayFocus m_focus;
    FocusLock m_lock;
    bool m_dark = false;
    std::optional<std::pair<ChartKind, int>> m_tooltipDay;

    QLabel* m_recapRange = nullptr;
    QLabel* m_recapHeadline = nullptr;
    QLabel* m_recapGoal = nullptr;
    QLabel* m_recapCoach = nullptr;
    QPushButton* m_focusButton = nullptr;
    QLabel* m_focusFeedback = nullptr;
    std::array<QPushButton*, 3> m_rangeButtons{};
    QLabel* m_breaksSummary = nullptr;
    QLabel* m_routinesSummary = nullptr;
    TrendChart* m_breaksChart = nullptr;
    TrendChart* m_routinesChart = nullptr;
    std::vector<ChartLegend*> m_legends;
    QWidget* m_tooltip = nullptr;
    QLabel* m_tooltipTitle = nullptr;
    QLabel* m_tooltipValue = nullptr;
    QLabel* m_tooltipDetail = nullptr;
};

}  // namespace quorvel::stats_window
