/*
 * Builds the statistics page and draws the document owner's statistics into it: a header, a tabbed
 * card with Overview, Graphs, Badges and Activity panels, and a footer holding the update time and
 * the reset and back buttons. Each text the page updates is created through value(), which files
 * the label under its element id in m_labels. render() then computes a StatsView with presentStats
 * and writes each text to the label filed under the matching id, so an id that differs between the
 * two places leaves that label at its placeholder without any error. followDocument draws once the
 * document is loaded and redraws on later preference and statistics signals. Reset asks through
 * the overlay dialog, blanks the page locally and sends an event to the main window.
 */
#include "stats_window/stats_page.h"

#include "host/logging.h"
#include "session/session_logging.h"
#include "stats_window/graphs_tab.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/close_on_escape.h"
#include "ui_common/return_to_main_window.h"
#include "ui_common/style_sheet.h"
#include "ui_common/tab_controller.h"
#include "ui_common/tabbed_card.h"
#include "ui_common/widget_kit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvel::stats_window {

namespace {

// key is used as the tab key, the panel key and the tail of the "stats-tab-" and "stats-panel-"
// element ids; caption is the button text.
struct TabDef {
    const char* key;
    const char* caption;
};
// The array order sets the order of the tab buttons; buildCard adds the panels separately, so
// their keys must match these.
constexpr TabDef kTabs[] = {
    {"overview", "Overview"}, {"graphs", "Graphs"}, {"badges", "Badges"}, {"activity", "Activity"}};

// A label with the "section-heading" property, also marked as a heading for accessibility; it is
// not filed in m_labels, so render never changes it.
QLabel* sectionHeading(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setProperty("section-heading", true);
    ui::markHeading(label);
    return label;
}

// A fixed, word-wrapped explanatory label; like sectionHeading it is not filed in m_labels, so its
// text never changes after construction.
QLabel* note(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("section-note", true);
    return label;
}

}  // namespace

// The steps run in a fixed order: the layout is built first so that m_graphs, m_tabs, m_back and
// m_reset exist before applyTheme, showTab, returnToMainWindow and connect use them.
StatsPage::StatsPage(StatsServices services, const host::WindowSpec& def, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("stats-page-root"));
    setWindowTitle(QStringLiteral("Quorvel Stats"));
    setStyleSheet(ui::loadStyleSheet(QStringLiteral(":/styles/stats.qss")));

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(buildHeader());
    layout->addWidget(buildCard(), 1);
    layout->addWidget(buildFooter());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);

    // The overlay dialog is built over the content widget and is kept as a set of element
    // pointers; the object names below give each element a fixed id.
    m_confirm = ui::ConfirmDialog::build(this, content);
    m_confirm.overlay->setObjectName(QStringLiteral("stats-confirm-overlay"));
    m_confirm.titleElement->setObjectName(QStringLiteral("stats-confirm-title"));
    m_confirm.messageElement->setObjectName(QStringLiteral("stats-confirm-message"));
    m_confirm.cancelButton->setObjectName(QStringLiteral("stats-confirm-cancel-btn"));
    m_confirm.confirmButton->setObjectName(QStringLiteral("stats-confirm-confirm-btn"));
    // This dialog never asks for typed confirmation.
    m_confirm.inputFieldElement = nullptr;
    m_confirm.inputElement = nullptr;

    // Only a "theme=dark" query item starts dark; a missing or different value starts light, and
    // the document's own preference replaces this once it is drawn.
    const QString queryTheme = QUrlQuery(def.query).queryItemValue(QStringLiteral("theme"));
    applyTheme(queryTheme == QLatin1String("dark"));
    showTab(QStringLiteral("overview"));
    ui::returnToMainWindow({.button = m_back,
                            .windows = m_services.windows,
                            .thisLabel = def.label,
                            .source = QStringLiteral("stats")});
    ui::closeOnEscape(this);
    connect(m_reset, &QPushButton::clicked, this, &StatsPage::requestReset);

    // Must come last: when the document is already loaded it renders at once, and render writes to
    // every label and progress strip built above.
    followDocument();
}

// drawDocument both applies the theme and renders, so a load that arrives later paints the page
// completely in one pass.
void StatsPage::followDocument() {
    const session::DocumentOwner& document = m_services.document;
    const auto drawDocument = [this, &document]() {
        // On a load error the page keeps its placeholders; the later signal handlers below also do
        // nothing until isLoaded is true.
        if (!document.loadError().isEmpty()) {
            qCWarning(lcStats) << "failed to load persisted data";
            return;
        }
        applyTheme(model::isDarkTheme(document.preferences().appTheme));
        render(document.stats());
    };
    // If the document is loaded already, it is drawn now; otherwise it is drawn when loaded fires,
    // and the single-shot connection drops itself after that first emission.
    if (document.isLoaded()) {
        drawDocument();
    } else {
        connect(&document, &session::DocumentOwner::loaded, this, drawDocument,
                Qt::SingleShotConnection);
    }
    // Signals that arrive before the load are ignored, because until then there are no preferences
    // or statistics to show.
    connect(&document, &session::DocumentOwner::preferencesChanged, this, [this, &document]() {
        if (document.isLoaded()) applyTheme(model::isDarkTheme(document.preferences().appTheme));
    });
    connect(&document, &session::DocumentOwner::statsChanged, this, [this, &document]() {
        if (document.isLoaded()) render(document.stats());
    });
}

StatsPage::~StatsPage() = default;

// Created without a parent; adding it to the constructor's layout gives it one.
QWidget* StatsPage::buildHeader() {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ui::makeLabel(header, "stats-kicker", QStringLiteral("Quorvel")));
    QLabel* title = ui::makeLabel(header, "stats-title", QStringLiteral("Your Stats"));
    ui::markHeading(title);
    layout->addWidget(title);
    layout->addWidget(
        ui::makeLabel(header, "stats-note", QStringLiteral("Stored locally on this device.")));
    return header;
}

// The card is created without a parent; finish() attaches the tab controller to this page, and
// card() hands back the widget that goes into the layout.
QWidget* StatsPage::buildCard() {
    ui::TabbedCard card(nullptr, {.cardId = QStringLiteral("stats-card"),
                                  .stripId = QStringLiteral("stats-tabs"),
                                  .buttonKey = "statsTab",
                                  .panelKey = "statsPanel",
                                  .look = {.horizontalPolicy = QSizePolicy::Expanding,
                                           .markContent = false}});
    for (const TabDef& tab : kTabs) {
        card.addTab(QString::fromLatin1(tab.key), QString::fromLatin1(tab.caption),
                    QStringLiteral("stats-tab-") + QString::fromLatin1(tab.key));
    }
    const auto panelId = [](const char* key) {
        return QStringLiteral("stats-panel-") + QString::fromLatin1(key);
    };
    // Overview, Badges and Activity get a layout to fill, while Graphs supplies its own ready-made
    // widget, GraphsTab.
    buildOverview(card.addPanel(QStringLiteral("overview"), panelId("overview")));
    // The graphs keep their natural height and scroll like the other panels.
    m_graphs = new GraphsTab(m_services.clock);
    m_graphs->setObjectName(QStringLiteral("stats-graphs"));
    card.addPanel(QStringLiteral("graphs"), panelId("graphs"), m_graphs);
    buildBadges(card.addPanel(QStringLiteral("badges"), panelId("badges")));
    buildActivity(card.addPanel(QStringLiteral("activity"), panelId("activity")));

    // m_tabs is set only here, so showTab must not run before buildCard has finished; clicking a
    // tab routes back through showTab to record the active key.
    m_tabs = card.finish(this, [this](const QString& key) { showTab(key); });
    return card.card();
}

QWidget* StatsPage::buildFooter() {
    auto* footer = new QWidget;
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts at "Updated: --" until the first render replaces it with the time of that render.
    m_updatedAt = ui::makeLabel(footer, "stats-updated-at", QStringLiteral("Updated: --"));
    m_reset = ui::makeButton(footer, "reset-stats-btn", QStringLiteral("Reset stats"),
                             "btn-danger");
    m_back = ui::makeButton(footer, "stats-back-to-main-btn", QStringLiteral("Back to main"),
                            "btn-secondary");
    layout->addWidget(m_updatedAt, 1);
    layout->addWidget(m_reset);
    layout->addWidget(m_back);
    return footer;
}

// Every label that render updates must be created through here. QHash::insert replaces an earlier
// entry with the same id, so a repeated id would leave the first label undrawn.
QLabel* StatsPage::value(QWidget* parent, const char* id, const QString& text) {
    QLabel* label = ui::makeLabel(parent, id, text);
    label->setWordWrap(true);
    m_labels.insert(QString::fromLatin1(id), label);
    return label;
}

// A default StatsView provides the placeholder texts shown before the first render.
void StatsPage::buildOverview(QVBoxLayout* content) {
    QWidget* host = content->parentWidget();
    const StatsView placeholders;
    // A grid of cards: caption, value, and an optional note.
    const auto cards = [&](const std::vector<std::tuple<const char*, const char*, QString,
                                                          const char*, QString>>& items,
                           int columns) {
        // The items fill the grid row by row: item i goes to row i / columns and column i %
        // columns, so four items in 2 columns fill (0,0), (0,1), (1,0) and (1,1).
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        int i = 0;
        for (const auto& [caption, valueId, valueText, noteId, noteText] : items) {
            auto* card = new QFrame(host);
            card->setProperty("stat-card", true);
            auto* layout = new QVBoxLayout(card);
            layout->setContentsMargins(14, 12, 14, 12);
            layout->setSpacing(4);
            auto* captionLabel = new QLabel(QString::fromUtf8(caption), card);
            captionLabel->setProperty("stat-caption", true);
            layout->addWidget(captionLabel);
            QLabel* v = value(card, valueId, valueText);
            v->setProperty("stat-value", true);
            // The caption is set as the accessible description of the value, so the number can be
            // understood without the caption label.
            v->setAccessibleDescription(QString::fromUtf8(caption));
            layout->addWidget(v);
            // A null noteId means the card has only a caption and a value.
            if (noteId) {
                QLabel* n = value(card, noteId, noteText);
                n->setProperty("stat-note", true);
                layout->addWidget(n);
            }
            layout->addStretch(1);
            grid->addWidget(card, i / columns, i % columns);
            ++i;
        }
        content->addLayout(grid);
    };
    cards({{"Breaks started", "stats-breaks-count", placeholders.breaksCount, nullptr, {}},
           {"Breaks completed", "stats-breaks-completed", placeholders.breaksCompleted, nullptr, {}},
           {"Routines completed", "stats-routines-total", placeholders.routinesTotal, nullptr, {}}},
          3);

    content->addWidget(sectionHeading(host, QStringLiteral("Behavior analytics")));
    content->addWidget(note(host, QStringLiteral("Local-first coaching insights from this device only.")));
    cards({{"Sitting reduced", "stats-analytics-sitting-reduced", placeholders.analyticsSittingReduced,
            "stats-analytics-sitting-reduced-note", placeholders.analyticsSittingReducedNote},
           {"Break adherence", "stats-analytics-adherence", placeholders.analyticsAdherence,
            "stats-analytics-adherence-note", placeholders.analyticsAdherenceNote},
           {"Best hour for compliance", "stats-analytics-best-hour", placeholders.analyticsBestHour,
            "stats-analytics-best-hour-note", placeholders.analyticsBestHourNote}},
          3);

    content->addWidget(sectionHeading(host, QStringLiteral("Coach insights")));
    content->addWidget(note(host, QStringLiteral("Signals update from your local activity and weekly pace.")));
    cards({{"Compliance score", "stats-coach-compliance-score", placeholders.coachComplianceScore,
            "stats-coach-compliance-note", placeholders.coachComplianceNote},
           {"Streak at risk", "stats-coach-streak-risk", placeholders.coachStreakRisk,
            "stats-coach-streak-risk-note", placeholders.coachStreakRiskNote},
           {"Best break hour", "stats-coach-best-hour", placeholders.coachBestHour,
            "stats-coach-best-hour-note", placeholders.coachBestHourNote},
           {"Most skipped routine", "stats-coach-skipped-routine", placeholders.coachSkippedRoutine,
            "stats-coach-skipped-routine-note", placeholders.coachSkippedRoutineNote}},
          2);
    // A single item in one column, so this card spans the whole width.
    cards({{"To improve this week", "stats-coach-recommendation", placeholders.coachRecommendation,
            "stats-coach-recommendation-note", placeholders.coachRecommendationNote}},
          1);

    content->addWidget(sectionHeading(host, QStringLiteral("Streaks")));
    cards({{"Current daily streak", "stats-streak-current", placeholders.streakCurrent, nullptr, {}},
           {"Longest streak", "stats-streak-longest", placeholders.streakLongest, nullptr, {}}},
          2);
    // These two labels sit directly in the panel rather than in cards, but they are still filed in
    // m_labels for render.
    content->addWidget(value(host, "stats-perfect-days-total", placeholders.perfectDaysTotal));
    content->addWidget(value(host, "stats-perfect-day-target", placeholders.perfectDayTarget));

    content->addWidget(sectionHeading(host, QStringLiteral("Weekly goals")));
    content->addWidget(value(host, "stats-week-range", placeholders.weekRange));
    // The out-pointer stores each progress strip in its member, because render sets it without a
    // null check and applyTheme passes it the theme.
    const auto goal = [&](const QString& caption, const char* statusId, const QString& status,
                          ui::ProgressStrip** fill, const char* fillId) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, host), 1);
        row->addWidget(value(host, statusId, status));
        content->addLayout(row);
        *fill = new ui::ProgressStrip(host);
        (*fill)->setObjectName(QString::fromLatin1(fillId));
        content->addWidget(*fill);
    };
    goal(QStringLiteral("Break completions"), "stats-week-breaks-status",
         placeholders.weekBreaksStatus, &m_weekBreaksFill, "stats-week-breaks-fill");
    goal(QStringLiteral("Routine completions (5/day target)"), "stats-week-routines-status",
         placeholders.weekRoutinesStatus, &m_weekRoutinesFill, "stats-week-routines-fill");
    content->addWidget(value(host, "stats-week-perfect-days", placeholders.weekPerfectDays));
    content->addStretch(1);
}

// The grid starts empty; renderBadges rebuilds all of its cards on every render.
void StatsPage::buildBadges(QVBoxLayout* content) {
    QWidget* host = content->parentWidget();
    content->addWidget(sectionHeading(host, QStringLiteral("Badges")));
    content->addWidget(note(host, QStringLiteral("Unlock badges by keeping your break routine consistent week after week.")));
    m_badgeList = new QWidget(host);
    m_badgeList->setObjectName(QStringLiteral("stats-badge-list"));
    auto* grid = new QGridLayout(m_badgeList);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    content->addWidget(m_badgeList);
    content->addStretch(1);
}

// Routine counts start at "0" instead of a StatsView placeholder; their ids match the routine
// entries in render's table.
void StatsPage::buildActivity(QVBoxLayout* content) {
    QWidget* host = content->parentWidget();
    const StatsView placeholders;
    content->addWidget(sectionHeading(host, QStringLiteral("Routine completions")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    int row = 0;
    for (const auto& [caption, id] : {std::pair{"Eyes reset", "stats-routine-eyes"},
                                      std::pair{"Hydration", "stats-routine-hydration"},
                                      std::pair{"Mobility", "stats-routine-mobility"},
                                      std::pair{"Manual (strict fallback)", "stats-routine-manual"}}) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), host), row, 0);
        QLabel* v = value(host, id, QStringLiteral("0"));
        v->setAccessibleDescription(QString::fromLatin1(caption));
        v->setProperty("stat-count", true);
        grid->addWidget(v, row, 1, Qt::AlignRight);
        ++row;
    }
    content->addLayout(grid);
    content->addWidget(sectionHeading(host, QStringLiteral("Latest activity")));
    content->addWidget(value(host, "stats-last-break", placeholders.lastBreak));
    content->addWidget(value(host, "stats-last-break-completed", placeholders.lastBreakCompleted));
    content->addWidget(value(host, "stats-last-routine", placeholders.lastRoutine));
    content->addStretch(1);
}

// m_activeTab is what activeTab() reports, whether the change comes from a tab click or from a
// direct call.
void StatsPage::showTab(const QString& key) {
    m_activeTab = key;
    m_tabs->setActiveTab(key);
}

// Exactly one of the "theme-dark" and "theme-light" flags is set at a time. The graphs and the
// progress strips get the theme directly, and update() repaints the background drawn in
// paintEvent.
void StatsPage::applyTheme(bool dark) {
    m_dark = dark;
    ui::setClassFlag(this, "theme-dark", dark);
    ui::setClassFlag(this, "theme-light", !dark);
    ui::repolish(this, true);
    if (m_graphs) m_graphs->setDark(dark);
    for (ui::ProgressStrip* fill : {m_weekBreaksFill, m_weekRoutinesFill}) {
        if (fill) fill->setDark(dark);
    }
    update();
}

// The clock is read once, so the texts, the graphs and the "Updated" time all use the same moment.
void StatsPage::render(const model::StatsRecord& record) {
    m_record = record;
    const qint64 now = m_services.clock.nowMs();
    const StatsView view = presentStats(record, now, QLocale());
    // Each pair links an element id to a text in view. The pointers stay valid because view lives
    // until the end of this method.
    const std::pair<const char*, const QString*> texts[] = {
        {"stats-breaks-count", &view.breaksCount},
        {"stats-breaks-completed", &view.breaksCompleted},
        {"stats-routines-total", &view.routinesTotal},
        {"stats-analytics-sitting-reduced", &view.analyticsSittingReduced},
        {"stats-analytics-sitting-reduced-note", &view.analyticsSittingReducedNote},
        {"stats-analytics-adherence", &view.analyticsAdherence},
        {"stats-analytics-adherence-note", &view.analyticsAdherenceNote},
        {"stats-analytics-best-hour", &view.analyticsBestHour},
        {"stats-analytics-best-hour-note", &view.analyticsBestHourNote},
        {"stats-coach-compliance-score", &view.coachComplianceScore},
        {"stats-coach-compliance-note", &view.coachComplianceNote},
        {"stats-coach-streak-risk", &view.coachStreakRisk},
        {"stats-coach-streak-risk-note", &view.coachStreakRiskNote},
        {"stats-coach-best-hour", &view.coachBestHour},
        {"stats-coach-best-hour-note", &view.coachBestHourNote},
        {"stats-coach-skipped-routine", &view.coachSkippedRoutine},
        {"stats-coach-skipped-routine-note", &view.coachSkippedRoutineNote},
        {"stats-coach-recommendation", &view.coachRecommendation},
        {"stats-coach-recommendation-note", &view.coachRecommendationNote},
        {"stats-streak-current", &view.streakCurrent},
        {"stats-streak-longest", &view.streakLongest},
        {"stats-perfect-days-total", &view.perfectDaysTotal},
        {"stats-perfect-day-target", &view.perfectDayTarget},
        {"stats-week-range", &view.weekRange},
        {"stats-week-breaks-status", &view.weekBreaksStatus},
        {"stats-week-routines-status", &view.weekRoutinesStatus},
        {"stats-week-perfect-days", &view.weekPerfectDays},
        {"stats-routine-eyes", &view.routineEyes},
        {"stats-routine-hydration", &view.routineHydration},
        {"stats-routine-mobility", &view.routineMobility},
        {"stats-routine-manual", &view.routineManual},
        {"stats-last-break", &view.lastBreak},
        {"stats-last-break-completed", &view.lastBreakCompleted},
        {"stats-last-routine", &view.lastRoutine},
    };
    // An id with no filed label is skipped. setTextIfChanged avoids writing a text that is already
    // shown.
    for (const auto& [id, text] : texts) {
        if (QLabel* label = m_labels.value(QString::fromLatin1(id))) {
            ui::setTextIfChanged(label, *text);
        }
    }
    // These are dereferenced without checks, so render needs buildOverview to have run.
    m_weekBreaksFill->setFraction(view.weekBreaksFill);
    m_weekRoutinesFill->setFraction(view.weekRoutinesFill);
    renderBadges(view.badgeList);
    m_graphs->render(record, now);
    ui::setTextIfChanged(m_updatedAt, view.updatedAt);
}

// Deletes every existing badge card before building the new ones. takeAt(0) returns null once the
// grid is empty, which ends the loop.
void StatsPage::renderBadges(const std::vector<BadgeView>& badges) {
    auto* grid = static_cast<QGridLayout*>(m_badgeList->layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int i = 0;
    for (const BadgeView& badge : badges) {
        auto* card = new QFrame(m_badgeList);
        card->setObjectName(QStringLiteral("stats-badge-") + badge.key);
        ui::setClassFlag(card, "stats-badge", true);
        ui::setClassFlag(card, badge.unlocked ? "is-unlocked" : "is-locked", true);
        card->setAccessibleName(badge.title);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(3);
        auto* title = new QLabel(badge.title, card);
        title->setProperty("badge-title", true);
        auto* description = new QLabel(badge.description, card);
        description->setWordWrap(true);
        description->setProperty("badge-description", true);
        auto* status = new QLabel(badge.status, card);
        status->setProperty("badge-status", true);
        layout->addWidget(title);
        layout->addWidget(description);
        layout->addWidget(status);
        // Two columns filled row by row: for example, the fifth badge (i = 4) goes to row 2,
        // column 0.
        grid->addWidget(card, i / 2, i % 2);
        ++i;
    }
}

// The busy flag stops a second confirmation from opening while a reset is still running inside the
// callback.
void StatsPage::requestReset() {
    if (m_resetBusy) return;
    ui::ConfirmDialogOptions options;
    options.title = QStringLiteral("Reset all stats?");
    options.message =
        QStringLiteral("This clears all local stats on this device. This cannot be undone.");
    options.cancelLabel = QStringLiteral("Cancel");
    options.confirmLabel = QStringLiteral("Yes, reset");
    ui::ConfirmDialog::open(m_confirm, options, [this](bool confirmed) {
        // Cancelling changes nothing.
        if (!confirmed) return;
        m_resetBusy = true;
        m_reset->setEnabled(false);
        // The page blanks itself first; whether the main window actually resets is not reported
        // back, and a later statsChanged redraws from the document.
        render(model::EMPTY_STATS);
        // Without an event bus, the request becomes a failure status, which is logged below like a
        // failed send.
        const host::Status sent =
            m_services.bus ? m_services.bus->emitTo(QStringLiteral("main"),
                                                    QStringLiteral("stats-reset-requested"))
                           : host::Status::failure(QStringLiteral("no event bus"));
        if (!sent) qCWarning(lcStats).noquote() << "failed to reset stats" << sent.error;
        // The busy flag and the disabled button last only while the callback runs.
        m_resetBusy = false;
        m_reset->setEnabled(true);
    });
}

// Fills the whole page with one colour chosen from m_dark, which applyTheme sets.
void StatsPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(m_dark ? QStringLiteral("#0f172a") : QStringLiteral("#f4f7fb")));
}

}  // namespace quorvel::stats_window
