/*
 * Builds the Graphs tab: a weekly recap card with the focus button, the 7/30/90-day range buttons,
 * and one card each for the breaks and routines charts, plus one floating tooltip frame shared by
 * both charts. `render` stores the record and calls `redraw`, which rebuilds the trend series for
 * the current range and pushes the summaries, recap, focus and both charts' geometry from the
 * rules functions. The charts report the day under the pointer or keyboard focus, and the tab maps
 * that to its own coordinates to place the tooltip. Range clicks and the focus lock redraw from
 * the stored record, so they do nothing until `render` has run once.
 */
#include "stats_window/graphs_tab.h"

#include "stats_window/chart_legend.h"
#include "stats_window/trend_chart.h"
#include "ui_common/class_flag.h"
#include "ui_common/style_sheet.h"
#include "ui_common/widget_kit.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace quorvel::stats_window {

namespace {

// Index `i` here matches `m_rangeButtons[i]`, so the buttons are created and marked in this order.
constexpr std::array<int, 3> kRanges{7, 30, 90};

// A wrapped label flagged as a note; `line` below differs only in the flag it sets, giving the
// style sheet two kinds of text.
QLabel* note(QWidget* parent, const char* id, const QString& text) {
    QLabel* label = ui::makeLabel(parent, id, text);
    label->setWordWrap(true);
    label->setProperty("stats-graph-note", true);
    return label;
}

QLabel* line(QWidget* parent, const char* id, const QString& text) {
    QLabel* label = ui::makeLabel(parent, id, text);
    label->setWordWrap(true);
    label->setProperty("stats-graph-line", true);
    return label;
}

QLabel* cardTitle(QWidget* parent, const QString& text) {
    QLabel* label = ui::makeLabel(parent, nullptr, text);
    label->setProperty("stats-graph-card-title", true);
    ui::markHeading(label);
    return label;
}

// A plain frame carrying the card flag; the recap and both chart cards share it.
QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setProperty("stats-graph-card", true);
    return frame;
}

}  // namespace

// The tooltip is built after the layout so it is a child of the tab outside any layout, free to be
// moved over the cards.
GraphsTab::GraphsTab(host::Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock) {
    setObjectName(QStringLiteral("stats-graphs-tab"));
    // The style sheet selects on this flag, so the page may name the tab as it likes.
    ui::setClassFlag(this, "stats-graphs-root", true);
    setStyleSheet(ui::loadStyleSheet(QStringLiteral(":/styles/stats_graphs.qss")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildRecap());
    layout->addWidget(buildRangeGroup());
    layout->addWidget(
        note(this, "stats-graphs-note",
             QStringLiteral("Trend view of breaks and routines. Hover bars/points for "
                            "daily details.")));
    layout->addWidget(buildChartCard(ChartKind::Breaks, QStringLiteral("Break completions trend"),
                                     "stats-breaks-chart-summary", &m_breaksSummary,
                                     &m_breaksChart));
    layout->addWidget(
        buildChartCard(ChartKind::Routines, QStringLiteral("Routine completions trend"),
                       "stats-routines-chart-summary", &m_routinesSummary, &m_routinesChart));
    layout->addStretch(1);
    buildTooltip();
    // Puts the pressed state on the button matching the initial `m_range`.
    markRangeButtons();

    // Lets the tab hide the tooltip when keyboard focus leaves a chart.
    connect(qApp, &QApplication::focusChanged, this, &GraphsTab::onFocusChanged);
}

GraphsTab::~GraphsTab() = default;

QWidget* GraphsTab::buildRecap() {
    QFrame* frame = card(this);
    frame->setObjectName(QStringLiteral("stats-weekly-recap"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(cardTitle(frame, QStringLiteral("Weekly recap")));
    // These placeholder texts stand until the first `redraw` replaces them from the record.
    m_recapRange = note(frame, "stats-weekly-recap-range", QStringLiteral("Week: --"));
    m_recapHeadline = line(frame, "stats-weekly-recap-headline",
                           QStringLiteral("This week: 0 breaks, 0 routines, 0 perfect days."));
    m_recapHeadline->setProperty("stats-graph-headline", true);
    m_recapGoal = line(frame, "stats-weekly-recap-goal",
                       QStringLiteral("Weekly goals are currently not started."));
    m_recapCoach = line(frame, "stats-weekly-recap-coach",
                        QStringLiteral("One completed break today is enough to build momentum."));
    m_focusButton = ui::makeButton(frame, "stats-weekly-recap-focus-btn",
                                   QStringLiteral("Set today's focus"), "btn-secondary");
    m_focusFeedback = line(frame, "stats-weekly-recap-focus-feedback",
                           QStringLiteral("Focus suggestion will appear here."));
    for (QWidget* w : std::initializer_list<QWidget*>{m_recapRange, m_recapHeadline, m_recapGoal,
                                                      m_recapCoach}) {
        layout->addWidget(w);
    }
    layout->addWidget(m_focusButton, 0, Qt::AlignLeft);
    layout->addWidget(m_focusFeedback);
    connect(m_focusButton, &QPushButton::clicked, this, &GraphsTab::lockFocus);
    return frame;
}

QWidget* GraphsTab::buildRangeGroup() {
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("stats-graph-range-group"));
    group->setAccessibleName(QStringLiteral("Graph timeframe"));
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // For 30, the id is "stats-graph-range-30", the caption "30d", and the property holds "30",
    // which the click maps back through `rangeFromValue`.
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        const QString value = QString::number(kRanges[i]);
        const QByteArray id = QStringLiteral("stats-graph-range-%1").arg(value).toLatin1();
        QPushButton* button =
            ui::makeButton(group, id.constData(), value + QStringLiteral("d"), "stats-range-btn");
        button->setProperty("data-stats-graph-range", value);
        // Being checkable, a click toggles the checked state; `markRangeButtons` sets it back to
        // match `m_range`.
        button->setCheckable(true);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, button]() {
            selectRange(rangeFromValue(button->property("data-stats-graph-range").toString()));
        });
        m_rangeButtons[i] = button;
    }
    layout->addStretch(1);
    return group;
}

// `summary` and `chart` point at the tab's members, so the caller picks which pair this card
// fills.
QWidget* GraphsTab::buildChartCard(ChartKind kind, const QString& title, const char* summaryId,
                                   QLabel** summary, TrendChart** chart) {
    QFrame* frame = card(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(cardTitle(frame, title));
    *summary = note(frame, summaryId, QStringLiteral("Last 7d total: 0"));
    layout->addWidget(*summary);
    *chart = new TrendChart(kind, frame);
    const QString tag = chartKindTag(kind);
    (*chart)->setObjectName(QStringLiteral("stats-%1-chart-surface").arg(tag));
    (*chart)->setProperty("data-stats-chart-surface", tag);
    layout->addWidget(*chart);
    auto* legend = new ChartLegend(kind, frame);
    legend->setObjectName(QStringLiteral("stats-%1-chart-legend").arg(tag));
    m_legends.push_back(legend);
    layout->addWidget(legend);
    TrendChart* surface = *chart;
    // `kind` is captured so both charts share one tooltip; a negative index means the pointer is
    // over the chart but on no day.
    connect(surface, &TrendChart::pointerOverDay, this, [this, kind](int index, QPoint pos) {
        if (index < 0) {
            hideTooltip();
        } else {
            showTooltip(kind, index, pos);
        }
    });
    connect(surface, &TrendChart::pointerLeft, this, &GraphsTab::hideTooltip);
    // Keyboard focus on a day shows the tooltip at that day's centre, as a hover would.
    connect(surface, &TrendChart::dayFocused, this,
            [this, kind](int index, QPoint centre) { showTooltip(kind, index, centre); });
    return frame;
}

void GraphsTab::buildTooltip() {
    auto* tooltip = new QFrame(this);
    tooltip->setObjectName(QStringLiteral("stats-charts-tooltip"));
    // Mouse events pass through the tooltip to the chart beneath it, so the chart keeps tracking
    // the pointer while the tooltip lies under it.
    tooltip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(tooltip);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    m_tooltipTitle = ui::makeLabel(tooltip, "stats-charts-tooltip-title");
    m_tooltipValue = ui::makeLabel(tooltip, "stats-charts-tooltip-value");
    m_tooltipDetail = ui::makeLabel(tooltip, "stats-charts-tooltip-detail");
    layout->addWidget(m_tooltipTitle);
    layout->addWidget(m_tooltipValue);
    layout->addWidget(m_tooltipDetail);
    tooltip->hide();
    m_tooltip = tooltip;
}

// The theme goes to both charts and every legend in `m_legends`, so a chart or legend added
// elsewhere must be added there too.
void GraphsTab::setDark(bool dark) {
    m_dark = dark;
    ui::setClassFlag(this, "theme-dark", dark, true);
    m_breaksChart->setDark(dark);
    m_routinesChart->setDark(dark);
    for (ChartLegend* legend : m_legends) legend->setDark(dark);
}

void GraphsTab::render(const model::StatsRecord& record, qint64 nowMs) {
    // The record is kept so that range changes and focus locks can redraw without a new record.
    m_record = record;
    redraw(nowMs);
}

void GraphsTab::selectRange(int days) {
    // Passing through `rangeFromValue` turns any value other than 30 or 90 into 7.
    const int range = rangeFromValue(QString::number(days));
    const bool changed = range != m_range;
    m_range = range;
    // A click on the active button unchecks it; marking puts the pressed states right.
    markRangeButtons();
    // Only a real change redraws, at the clock's current time since no time is passed in.
    if (changed && m_record) redraw(m_clock.nowMs());
}

void GraphsTab::markRangeButtons() {
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        QPushButton* button = m_rangeButtons[i];
        const bool active = kRanges[i] == m_range;
        ui::setClassFlag(button, "is-active", active);
        button->setChecked(active);
        button->setProperty("aria-pressed", active ? "true" : "false");
    }
}

void GraphsTab::redraw(qint64 nowMs) {
    // The tooltip goes first because `m_series` is replaced just below, and a shown day index
    // could then name another day or fall outside the series.
    hideTooltip();
    m_series = buildTrendSeries(*m_record, nowMs, m_range);
    ui::setTextIfChanged(m_breaksSummary, breaksSummaryText(m_series));
    ui::setTextIfChanged(m_routinesSummary, routinesSummaryText(m_series));

    const WeeklyRecap recap = weeklyRecap(*m_record, nowMs);
    ui::setTextIfChanged(m_recapRange, recap.range);
    ui::setTextIfChanged(m_recapHeadline, recap.headline);
    ui::setTextIfChanged(m_recapGoal, recap.goal);
    ui::setTextIfChanged(m_recapCoach, recap.coach);
    renderFocus(nowMs);

    m_breaksChart->showGeometry(breaksChartGeometry(m_series));
    m_routinesChart->showGeometry(routinesChartGeometry(m_series));
}

// Recomputes today's suggestion; `focusView` decides whether `m_lock` still applies at `nowMs`.
void GraphsTab::renderFocus(qint64 nowMs) {
    m_focus = todayFocus(*m_record, nowMs);
    const FocusView view = focusView(m_focus, m_lock, nowMs);
    ui::setTextIfChanged(m_focusButton, view.caption);
    ui::setTextIfChanged(m_focusFeedback, view.feedback);
    ui::setClassFlag(m_focusButton, "is-locked", view.locked);
}

void GraphsTab::lockFocus() {
    // Without a record there is no suggestion to lock.
    if (!m_record) return;
    const qint64 now = m_clock.nowMs();
    // Locking switches the charts back to the 7-day range; the redraw also refreshes `m_focus` at
    // `now`, so the lock takes today's current detail.
    if (m_range != 7) {
        m_range = 7;
        markRangeButtons();
        redraw(now);
    }
    m_lock = lockFocusAt(now, m_focus.detail);
    // The lock text replaces the feedback line that `renderFocus` set; a later `renderFocus` shows
    // whatever `focusView` returns for the lock.
    ui::setAnnouncedText(m_focusFeedback, m_lock.text);
    ui::setClassFlag(m_focusButton, "is-locked", true);
}

// `posInChart` is in the chart's coordinates; it is mapped into the tab's so `tooltipPlacement`
// can keep the tooltip inside the tab.
void GraphsTab::showTooltip(ChartKind kind, int index, QPoint posInChart) {
    const auto content = tooltipContent(m_series, kind, index);
    // An index outside the current series, for example one left over from a longer range, hides
    // the tooltip instead.
    if (!content) {
        hideTooltip();
        return;
    }
    ui::setTextIfChanged(m_tooltipTitle, content->title);
    ui::setTextIfChanged(m_tooltipValue, content->value);
    ui::setTextIfChanged(m_tooltipDetail, content->detail);
    // The size must reflect the new texts before placement, or a longer title could be placed past
    // the edge.
    m_tooltip->adjustSize();
    TrendChart* chart = kind == ChartKind::Breaks ? m_breaksChart : m_routinesChart;
    const QPoint pointer = chart->mapTo(this, posInChart);
    m_tooltip->move(tooltipPlacement(pointer, m_tooltip->size(), size()));
    m_tooltip->raise();
    m_tooltip->show();
    // Recorded so that `onFocusChanged` acts only while a tooltip is showing.
    m_tooltipDay = std::make_pair(kind, index);
}

void GraphsTab::hideTooltip() {
    m_tooltip->hide();
    m_tooltipDay.reset();
}

// Hides the tooltip only when focus moves from inside a chart to outside it; moving between days
// of one chart keeps it, and the chart's `dayFocused` repositions it.
void GraphsTab::onFocusChanged(QWidget* old, QWidget* now) {
    if (!m_tooltipDay || !old) return;
    for (TrendChart* chart : {m_breaksChart, m_routinesChart}) {
        if (chart->isAncestorOf(old) && !(now && chart->isAncestorOf(now))) hideTooltip();
    }
}

// Without this a tooltip shown before the tab was hidden would still be visible when the tab
// returns.
void GraphsTab::hideEvent(QHideEvent* event) {
    hideTooltip();
    QWidget::hideEvent(event);
}

void GraphsTab::paintEvent(QPaintEvent*) {
    // Lets the style sheet paint the tab's own background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace quorvel::stats_window
