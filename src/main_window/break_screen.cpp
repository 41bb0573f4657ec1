/*
 * Builds the break page: a scroll area holding a top spacer, a width-capped columns host centred
 * between stretches, and inside it the lead column (headline, countdown card, quote, Resume) and
 * the routines section. render() refreshes the countdowns, progress, quote and Resume state from
 * the view model on each call. On the first render of a break, it defers anchorContent() by one
 * event-loop turn. The screen and the timer card are both watched by eventFilter. A screen resize
 * re-picks one or two columns and re-anchors the content; a card resize refits the countdown font.
 * anchorContent sizes the top spacer from the screen height and the columns' height, so later
 * changes in the routine card only extend the content downward.
 */
#include "main_window/break_screen.h"

#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/countdown_label.h"
#include "ui_common/widget_kit.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel::main_window {

namespace {

// The countdown font starts at 64 px; fitTimer shrinks it to fit the card but never below 28 px.
constexpr int kTimerMaxPx = 64;
constexpr int kTimerMinPx = 28;
// Screen width at or above which updateColumns puts the lead and routines side by side; below it
// they stack.
constexpr int kTwoColumnWidth = 1100;
// Cap on the columns host's width, reused by anchorContent when it measures the columns' height.
constexpr int kContentMaxWidth = 1180;
// Top and bottom margin of the content; anchorContent counts it twice on top of the columns'
// height.
constexpr int kOuterMargin = 36;

}  // namespace

BreakScreen::BreakScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("break-screen"));
    setStyleSheet(theme::breakScreenStyleSheet());
    // Starts hidden, and render() never shows it, so showing the page is up to its owner.
    hide();
    auto* screenLayout = new QVBoxLayout(this);
    screenLayout->setContentsMargins(0, 0, 0, 0);

    // The break content scrolls when the routine card makes it taller than the screen.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("break-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content widget follows the viewport's width and the horizontal bar is off, so narrow
    // screens reflow the columns instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An unfilled viewport lets the page's backdrop show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    screenLayout->addWidget(m_scroll);

    auto* scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("break-content"));
    auto* outer = new QVBoxLayout(scrollContent);
    // The 40 px left and right margins are why anchorContent subtracts 80 from the screen width.
    outer->setContentsMargins(40, kOuterMargin, 40, kOuterMargin);
    // The content hangs from a fixed point worked out from the screen alone, so a routine card
    // that grows or shrinks moves nothing else (anchorContent).
    m_topSpace = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    outer->addSpacerItem(m_topSpace);
    auto* row = new QHBoxLayout;
    // Equal stretches on both sides centre the host once it hits kContentMaxWidth. Below that, the
    // host's factor of 100 lets it take almost all the width.
    row->addStretch(1);
    auto* columnsHost = new QWidget(scrollContent);
    columnsHost->setMaximumWidth(kContentMaxWidth);
    columnsHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(columnsHost, 100);
    row->addStretch(1);
    outer->addLayout(row);
    // The bottom stretch takes the spare height, so the content stays under the spacer instead of
    // being spread out.
    outer->addStretch(1);
    m_scroll->setWidget(scrollContent);
    // The page paints the break backdrop; the scroll area must not cover it.
    scrollContent->setAutoFillBackground(false);

    // Starts stacked; updateColumns switches direction once the screen's width is known.
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, columnsHost);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(28);
    // In the side-by-side layout the lead and routines share width 3:2.
    m_columns->addWidget(buildLead(columnsHost), 3, Qt::AlignTop);
    m_columns->addWidget(buildRoutines(columnsHost), 2, Qt::AlignTop);

    // The columns follow the screen's width, the countdown the card's.
    installEventFilter(this);
    // Installed only after buildLead has created the card; eventFilter tells the two watched
    // objects apart.
    m_timerCard->installEventFilter(this);
}

BreakScreen::~BreakScreen() = default;

QWidget* BreakScreen::buildLead(QWidget* parent) {
    // What the break is, the countdown, the quote and the way back to work.
    auto* lead = new QWidget(parent);
    lead->setObjectName(QStringLiteral("break-lead"));
    auto* leadLayout = new QVBoxLayout(lead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    leadLayout->setSpacing(14);
    QLabel* tag = ui::makeLabel(lead, "break-tag", QStringLiteral("Break Interval"));
    leadLayout->addWidget(tag, 0, Qt::AlignLeft);
    QLabel* headline = ui::makeLabel(lead, "break-headline", QStringLiteral("Time to stand up."));
    headline->setWordWrap(true);
    ui::markHeading(headline);
    leadLayout->addWidget(headline);
    QLabel* intro = ui::makeLabel(
        lead, "break-intro",
        QStringLiteral("You've been sitting for a while. Take a short break and move."));
    intro->setWordWrap(true);
    leadLayout->addWidget(intro);
    leadLayout->addSpacing(8);

    m_timerCard = new QFrame(lead);
    m_timerCard->setObjectName(QStringLiteral("break-timer-card"));
    auto* timerLayout = new QVBoxLayout(m_timerCard);
    timerLayout->setContentsMargins(32, 26, 32, 26);
    timerLayout->setSpacing(14);
    m_timer = new ui::CountdownLabel(m_timerCard, false);
    m_timer->setObjectName(QStringLiteral("break-timer"));
    m_timer->setAlignment(Qt::AlignCenter);
    // The countdown is as large as the card allows (see fitTimer), so its width, that of its
    // widest value, fits the card down to the smallest size.
    // Its height is that of the largest size, so the card keeps its height at every width.
    {
        QFont largest = font();
        largest.setBold(true);
        largest.setPixelSize(kTimerMaxPx);
        // Fixed height measured at the largest bold size: a 28 px font still leaves the label 64
        // px tall, so the card does not shrink vertically.
        m_timer->setFixedHeight(QFontMetrics(largest).height());
    }
    // Gives the countdown a font now; later resize events of the card recompute it from the card's
    // real width.
    fitTimer();
    m_progress = new ui::ProgressStrip(m_timerCard);
    m_progress->setObjectName(QStringLiteral("break-progress"));
    m_enforcedTimer = new ui::CountdownLabel(m_timerCard);
    m_enforcedTimer->setObjectName(QStringLiteral("break-enforced-timer"));
    m_enforcedTimer->setAlignment(Qt::AlignCenter);
    timerLayout->addWidget(m_timer, 0, Qt::AlignHCenter);
    timerLayout->addWidget(m_progress);
    timerLayout->addWidget(m_enforcedTimer, 0, Qt::AlignHCenter);
    leadLayout->addWidget(m_timerCard);
    leadLayout->addSpacing(6);

    m_motivationMessage = ui::makeLabel(lead, "break-motivation-message");
    m_motivationMessage->setWordWrap(true);
    // Both quote lines stay hidden until render() has a quote to show.
    m_motivationMessage->hide();
    m_motivationAttribution = ui::makeLabel(lead, "break-motivation-attribution");
    m_motivationAttribution->setWordWrap(true);
    m_motivationAttribution->hide();
    leadLayout->addWidget(m_motivationMessage);
    leadLayout->addWidget(m_motivationAttribution);
    leadLayout->addSpacing(8);

    m_resumeButton =
        ui::makeButton(lead, "resume-btn", QStringLiteral("Resume work"), "btn-primary");
    // Disabled until render() finds no minimum time left and no unmet routine gate.
    m_resumeButton->setEnabled(false);
    m_resumeButton->setMinimumWidth(260);
    leadLayout->addWidget(m_resumeButton, 0, Qt::AlignLeft);
    // A click is only reported as resumeRequested; ending the break is left to whoever connects to
    // it.
    connect(m_resumeButton, &QPushButton::clicked, this, &BreakScreen::resumeRequested);
    leadLayout->addStretch(1);
    return lead;
}

QFrame* BreakScreen::buildRoutines(QWidget* parent) {
    // The guided routines, filled by the routine player and the voice guidance.
    auto* section = new QFrame(parent);
    section->setObjectName(QStringLiteral("break-routines"));
    ui::setAccessibleRole(section, QAccessible::Section);
    section->setAccessibleName(QStringLiteral("Guided routines"));
    section->setMinimumWidth(360);
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(24, 22, 24, 22);
    sectionLayout->setSpacing(14);
    QLabel* sectionTitle =
        ui::makeLabel(section, "break-routines-title", QStringLiteral("Guided routines"));
    ui::markHeading(sectionTitle);
    sectionLayout->addWidget(sectionTitle);

    auto* chooser = new QHBoxLayout;
    chooser->setSpacing(8);
    m_routines.section = section;
    m_routines.eyesButton =
        ui::makeButton(section, "routine-eyes-btn", QStringLiteral("Eyes reset"), "btn-chip");
    m_routines.hydrationButton =
        ui::makeButton(section, "routine-hydration-btn", QStringLiteral("Hydration"), "btn-chip");
    m_routines.mobilityButton =
        ui::makeButton(section, "routine-mobility-btn", QStringLiteral("Mobility"), "btn-chip");
    chooser->addWidget(m_routines.eyesButton);
    chooser->addWidget(m_routines.hydrationButton);
    chooser->addWidget(m_routines.mobilityButton);
    chooser->addStretch(1);
    sectionLayout->addLayout(chooser);

    m_routines.status = ui::makeLabel(section, "break-routine-status",
                                      QStringLiteral("Pick one routine to get a guided prompt."));
    m_routines.status->setWordWrap(true);
    sectionLayout->addWidget(m_routines.status);

    m_routines.card = new QFrame(section);
    m_routines.card->setObjectName(QStringLiteral("break-routine-card"));
    auto* cardLayout = new QVBoxLayout(m_routines.card);
    cardLayout->setContentsMargins(18, 16, 18, 16);
    cardLayout->setSpacing(10);
    // Left hidden and empty for the routine player to fill; the same holds for the gate below.
    m_routines.card->hide();
    sectionLayout->addWidget(m_routines.card);

    m_routines.gate = new QFrame(section);
    m_routines.gate->setObjectName(QStringLiteral("break-routine-gate"));
    auto* gateLayout = new QVBoxLayout(m_routines.gate);
    gateLayout->setContentsMargins(18, 14, 18, 14);
    gateLayout->setSpacing(8);
    m_routines.gate->hide();
    sectionLayout->addWidget(m_routines.gate);

    auto* divider = new QFrame(section);
    divider->setObjectName(QStringLiteral("break-routines-divider"));
    // A one-pixel line whose look comes from the style sheet via its object name.
    divider->setFixedHeight(1);
    sectionLayout->addWidget(divider);

    auto* voiceRow = new QHBoxLayout;
    voiceRow->setSpacing(12);
    m_routines.readAloudButton = ui::makeButton(
        section, "read-break-guidance-btn", QStringLiteral("Read break aloud"), "btn-secondary");
    m_routines.voiceStatus = ui::makeLabel(section, "break-voice-status");
    m_routines.voiceStatus->setWordWrap(true);
    voiceRow->addWidget(m_routines.readAloudButton);
    voiceRow->addWidget(m_routines.voiceStatus, 1);
    sectionLayout->addLayout(voiceRow);
    return section;
}

void BreakScreen::render(const MainViewModel& model) {
    // Outside a break, m_breakShown is cleared so the next break counts as beginning again and is
    // re-anchored. The quote is also emptied so no stale quote flashes at that start.
    if (model.state != Phase::Break) {
        m_breakShown = false;
        ui::setTextIfChanged(m_motivationMessage, QString());
        m_motivationMessage->hide();
        ui::setTextIfChanged(m_motivationAttribution, QString());
        m_motivationAttribution->hide();
        return;
    }
    // True only on the first Break render after a non-break render, or on the first render ever.
    const bool breakBegins = !m_breakShown;
    m_breakShown = true;

    const QString& quote = model.breakMotivationMessage;
    ui::setTextIfChanged(m_motivationMessage, quote);
    m_motivationMessage->setHidden(quote.isEmpty());
    const QString& author = model.breakMotivationAttribution;
    // The author is shown only together with a quote; an author with no quote hides both lines.
    if (quote.isEmpty() || author.isEmpty()) {
        ui::setTextIfChanged(m_motivationAttribution, QString());
        m_motivationAttribution->hide();
    } else {
        ui::setTextIfChanged(m_motivationAttribution, QStringLiteral("- ") + author);
        m_motivationAttribution->show();
    }

    m_timer->setCountdown(QStringLiteral("Break remaining: ") +
                          formatMinutesSeconds(model.remainingSeconds));
    // Remaining share of the break, e.g. 90 of 300 s gives 0.3; a zero duration gives 0 instead of
    // dividing by zero.
    m_progress->setFraction(model.breakDurationSeconds > 0
                                ? static_cast<double>(model.remainingSeconds) /
                                      static_cast<double>(model.breakDurationSeconds)
                                : 0.0);
    m_enforcedTimer->setCountdown(QStringLiteral("Minimum break remaining: ") +
                                  formatMinutesSeconds(model.enforcedBreakRemainingSeconds));

    // The minimum break time wins over the routine gate; only when both are satisfied is Resume
    // enabled with its normal text.
    if (model.enforcedBreakRemainingSeconds > 0) {
        m_resumeButton->setEnabled(false);
        ui::setTextIfChanged(m_resumeButton,
                             QStringLiteral("Resuming in ") +
                                 formatMinutesSeconds(model.enforcedBreakRemainingSeconds));
    } else if (model.strictRoutineGateRequired && !model.routineAttested) {
        m_resumeButton->setEnabled(false);
        ui::setTextIfChanged(m_resumeButton, QStringLiteral("Complete one routine first"));
    } else {
        m_resumeButton->setEnabled(true);
        ui::setTextIfChanged(m_resumeButton, QStringLiteral("Resume work"));
    }
    // The routine card of the new break is filled in the same turn of the event loop: the
    // content is centred once it holds it.
    if (breakBegins) QTimer::singleShot(0, this, [this] { anchorContent(); });
}

void BreakScreen::setDarkSurface(bool dark) {
    m_progress->setDark(dark);
}

void BreakScreen::setTimerStyleSheet(const QString& sheet) {
    // Both countdowns are cast to QLabel so they can be listed together and get the same sheet.
    for (QLabel* timer : {static_cast<QLabel*>(m_timer), static_cast<QLabel*>(m_enforcedTimer)}) {
        timer->setStyleSheet(sheet);
    }
}

QWidget* BreakScreen::defaultFocusControl() const {
    // A control counts only if it exists and is both visible and enabled, so a hidden page yields
    // nullptr.
    const auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
    if (usable(m_resumeButton)) return m_resumeButton;
    // Resume is held back: start with the routine, at its first step still to do.
    for (QCheckBox* step : m_routines.card->findChildren<QCheckBox*>()) {
        if (usable(step) && !step->isChecked()) return step;
    }
    // Chips are tried in the order eyes, hydration, mobility.
    for (QPushButton* chip :
         {m_routines.eyesButton, m_routines.hydrationButton, m_routines.mobilityButton}) {
        if (usable(chip)) return chip;
    }
    return nullptr;
}

bool BreakScreen::eventFilter(QObject* watched, QEvent* event) {
    // Never consumes the event: a resize is acted on and then passed on to the base filter.
    if (event->type() == QEvent::Resize) {
        if (watched == this) updateColumns();
        if (watched == m_timerCard) fitTimer();
    }
    return QWidget::eventFilter(watched, event);
}

void BreakScreen::fitTimer() {
    // The 64 px are the timer layout's 32 px left and right margins. Without a card the width is
    // 0, which keeps the largest size.
    const int available = m_timerCard ? m_timerCard->contentsRect().width() - 64 : 0;
    QFont probe = font();
    probe.setBold(true);
    probe.setPixelSize(kTimerMaxPx);
    // Sized for the widest text the line shows, so the size does not jump as digits change.
    const int advance =
        QFontMetrics(probe).horizontalAdvance(QStringLiteral("Break remaining: 00:00"));
    int px = kTimerMaxPx;
    if (available > 0 && advance > available) {
        // Linear scaling with integer division, e.g. 400 px available for a 600 px advance gives
        // 64*400/600 = 42 px. A 1500 px advance would give 17, which is raised to 28.
        px = std::max(kTimerMinPx, kTimerMaxPx * available / advance);
    }
    // Skips setFont when nothing would change, avoiding the relayout a font change triggers.
    if (m_timer->font().pixelSize() == px && m_timer->font().bold()) return;
    probe.setPixelSize(px);
    m_timer->setFont(probe);
}

void BreakScreen::updateColumns() {
    // E.g. a 1100 px wide screen already gets two columns; 1099 px stacks them.
    const bool wide = width() >= kTwoColumnWidth;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_columns->direction() != direction) {
        m_columns->setDirection(direction);
        // Spacing changes only with the direction: 48 px between columns, 28 px between stacked
        // sections.
        m_columns->setSpacing(wide ? 48 : 28);
    }
    // Re-anchors on every resize, even when the direction stayed the same, because the screen
    // height may have changed.
    anchorContent();
}

void BreakScreen::anchorContent() {
    // The content is centred on the screen as it stands when the break begins or the screen
    // changes size; the routine card then grows and shrinks below that point, so switching
    // routines or ticking steps moves nothing above it.
    QWidget* columnsHost = m_columns->parentWidget();
    // Mirrors the layout's 40 + 40 px side margins and the host's cap: a 1920 px screen gives
    // 1180, a 900 px screen gives 820.
    const int w = std::min(kContentMaxWidth, std::max(0, width() - 80));
    QLayout* columns = columnsHost->layout();
    // Activated first so the size hints reflect the current direction and contents.
    columns->activate();
    // Word-wrapped labels make the height depend on width, so the height for w is used when the
    // layout can provide it.
    const int columnsHeight = columns->hasHeightForWidth() ? columns->totalHeightForWidth(w)
                                                           : columns->totalSizeHint().height();
    // The full content height, including both outer margins, is weighed against the screen's
    // height.
    const int top = breakContentTop(height(), columnsHeight + 2 * kOuterMargin);
    // An unchanged top leaves the layout alone, so repeated resizes don't invalidate it for
    // nothing.
    if (m_topSpace->sizeHint().height() == top) return;
    m_topSpace->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // changeSize alone does not relayout; invalidating the scroll content's layout makes the new
    // spacer height take effect.
    m_scroll->widget()->layout()->invalidate();
}

}  // namespace quorvel::main_window
