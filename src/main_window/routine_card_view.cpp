/*
 * Draws the break screen's guided-routine section from a guidance::RoutineCardModel and passes
 * each user action to guidance::RoutinePlayer; it keeps no routine state of its own. The
 * constructor builds the card and gate widgets once, connects whichever of the three routine
 * buttons exist to the player's selectRoutine, and starts from an emptied card. render asks the
 * player for a card model, and draw applies it to the routine button flags, the status line, the
 * card and the gate. Inside the card, step rows are rebuilt only when the routine key changes and
 * are otherwise updated in place by showSteps. A check box toggle goes through onStepToggled,
 * which lets the player decide and puts the box back when the player refuses.
 */
#include "main_window/routine_card_view.h"

#include "main_window/routine_image_view.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

namespace {

// Tags each step check box with its step id as a dynamic property; the code here only writes it.
constexpr const char* kStepIdProperty = "data-step-id";
// Windows shorter than this show a smaller routine picture.
constexpr int kShortWindowHeight = 900;
// Tags a timed step's timer button with its step id, under a property name distinct from the check
// box's.
constexpr const char* kTimerStepIdProperty = "data-step-timer-step-id";

// Clicking a step's text ticks its check box, as a label wrapped around both would.
class StepTextClicks final : public QObject {
public:
    // The filter is parented to the step's text label, so it is deleted with the label. The box is
    // a sibling in the same row, so both go when the row's item frame is deleted.
    StepTextClicks(QCheckBox* box, QObject* parent) : QObject(parent), m_box(box) {}

protected:
    // Only a left-button release on an enabled box acts. click() toggles the box, which emits
    // toggled and so reaches onStepToggled the same way a direct click does. Returning true keeps
    // the release from the label, and every other event passes through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_box->isEnabled()) {
            m_box->click();
            return true;
        }
        return false;
    }

private:
    QCheckBox* m_box;
};

}  // namespace

// Hands the player whether the window is in a break and whether strict mode is on, then stores its
// gate answer and its attestation flag in the model.
void decorateWithRoutineGate(const guidance::RoutinePlayer& player, MainViewModel& model) {
    model.strictRoutineGateRequired =
        player.strictRoutineGateRequired(model.state == Phase::Break, model.preferences.strictMode);
    model.routineAttested = player.routineAttested();
}

// ---- construction ----------------------------------------------------------------------------

RoutineCardView::RoutineCardView(const BreakRoutineElements& elements,
                                 guidance::RoutinePlayer& player, QObject* parent)
    : QObject(parent), m_elements(elements), m_player(player) {
    // buildCard must run before resetCard, which hides and clears the widgets buildCard creates.
    buildCard();
    buildGate();
    // Buttons the elements leave null are skipped, so a layout without one of them still works.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {m_elements.eyesButton, "routines.eyes"},
        {m_elements.hydrationButton, "routines.hydration"},
        {m_elements.mobilityButton, "routines.mobility"},
    };
    for (const auto& [button, key] : buttons) {
        if (!button) continue;
        const std::string routineKey = key;
        connect(button, &QPushButton::clicked, this,
                [this, routineKey]() { m_player.selectRoutine(routineKey); });
    }
    // m_cardEmpty starts false, so this first reset runs in full and leaves the card hidden with
    // Back, Next and the complete button disabled.
    resetCard();
}

RoutineCardView::~RoutineCardView() = default;

void RoutineCardView::buildCard() {
    QFrame* card = m_elements.card;
    // A QVBoxLayout already on the card is reused, and the new widgets are appended after whatever
    // it holds; when qobject_cast finds none, a new one is made for the card.
    m_cardLayout = qobject_cast<QVBoxLayout*>(card->layout());
    if (!m_cardLayout) m_cardLayout = new QVBoxLayout(card);

    m_media = new QFrame(card);
    m_media->setObjectName(QStringLiteral("break-routine-media"));
    auto* mediaLayout = new QVBoxLayout(m_media);
    mediaLayout->setContentsMargins(0, 0, 0, 0);
    mediaLayout->setSpacing(8);
    m_image = new RoutineImageView(m_media);
    m_image->setObjectName(QStringLiteral("break-routine-image"));
    mediaLayout->addWidget(m_image);
    auto* nav = new QHBoxLayout;
    nav->setSpacing(8);
    m_prevButton = ui::makeButton(m_media, "break-routine-image-prev-btn", QStringLiteral("Back"),
                                  "btn-secondary");
    m_prevButton->setAccessibleName(QStringLiteral("Show previous routine image"));
    m_nextButton = ui::makeButton(m_media, "break-routine-image-next-btn", QStringLiteral("Next"),
                                  "btn-secondary");
    m_nextButton->setAccessibleName(QStringLiteral("Show next routine image"));
    m_position = ui::makeLabel(m_media, "break-routine-image-position");
    m_position->setAlignment(Qt::AlignCenter);
    nav->addWidget(m_prevButton);
    nav->addWidget(m_position, 1);
    nav->addWidget(m_nextButton);
    mediaLayout->addLayout(nav);
    m_cardLayout->addWidget(m_media);

    m_title = ui::makeLabel(card, "break-routine-title");
    m_meta = ui::makeLabel(card, "break-routine-meta");
    m_summary = ui::makeLabel(card, "break-routine-summary");
    m_summary->setWordWrap(true);
    m_cardLayout->addWidget(m_title);
    m_cardLayout->addWidget(m_meta);
    m_cardLayout->addWidget(m_summary);

    m_steps = new QFrame(card);
    m_steps->setObjectName(QStringLiteral("break-routine-steps"));
    m_stepsLayout = new QVBoxLayout(m_steps);
    m_stepsLayout->setContentsMargins(0, 4, 0, 4);
    m_stepsLayout->setSpacing(6);
    m_cardLayout->addWidget(m_steps);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_linkButton = ui::makeButton(card, "break-routine-open-link-btn", QStringLiteral("Open guide"),
                                  "btn-secondary");
    // The resting text comes from a default-constructed card model, the same source resetCard
    // uses, so the button reads the same before and after a reset.
    m_completeButton = ui::makeButton(card, "break-routine-complete-btn",
                                      guidance::RoutineCardModel{}.completeText, "btn-primary");
    actions->addWidget(m_linkButton);
    actions->addStretch(1);
    actions->addWidget(m_completeButton);
    m_cardLayout->addLayout(actions);

    m_progress = ui::makeLabel(card, "break-routine-progress");
    m_progress->setWordWrap(true);
    m_cardLayout->addWidget(m_progress);

    // These handlers only forward to the player; the view changes no widget itself in response.
    connect(m_prevButton, &QPushButton::clicked, this,
            [this]() { m_player.showPreviousRoutineImage(); });
    connect(m_nextButton, &QPushButton::clicked, this,
            [this]() { m_player.showNextRoutineImage(); });
    connect(m_linkButton, &QPushButton::clicked, this, [this]() { m_player.openRoutineGuide(); });
    connect(m_completeButton, &QPushButton::clicked, this,
            [this]() { m_player.completeRoutine(); });
}

void RoutineCardView::buildGate() {
    QFrame* gate = m_elements.gate;
    auto* layout = qobject_cast<QVBoxLayout*>(gate->layout());
    if (!layout) layout = new QVBoxLayout(gate);
    m_gateStatus = ui::makeLabel(gate, "break-routine-gate-status");
    m_gateStatus->setWordWrap(true);
    layout->addWidget(m_gateStatus);
}

// ---- drawing ---------------------------------------------------------------------------------

void RoutineCardView::render(const MainViewModel& model) {
    // Only two facts of the main model reach the player: whether state is Phase::Break and whether
    // strict mode is on.
    draw(m_player.present(model.state == Phase::Break, model.preferences.strictMode));
}

void RoutineCardView::draw(const guidance::RoutineCardModel& card) {
    const std::pair<QPushButton*, bool> buttons[] = {
        {m_elements.eyesButton, card.eyesActive},
        {m_elements.hydrationButton, card.hydrationActive},
        {m_elements.mobilityButton, card.mobilityActive},
    };
    for (const auto& [button, active] : buttons) {
        // is-active marks the selected routine's button; null buttons are skipped, as in the
        // constructor.
        if (button) ui::setClassFlag(button, "is-active", active);
    }
    if (m_elements.status) ui::setAnnouncedText(m_elements.status, card.status);

    showCard(card);

    // While the gate is hidden its status line is emptied with setTextIfChanged, so nothing stale
    // shows when the gate reappears.
    m_elements.gate->setVisible(card.gateVisible);
    if (card.gateVisible) {
        ui::setAnnouncedText(m_gateStatus, card.gateText);
    } else {
        ui::setTextIfChanged(m_gateStatus, QString());
    }
}

void RoutineCardView::resetCard() {
    // The sitting screen redraws every second with no card; once emptied, it stays so.
    if (m_cardEmpty) return;
    m_cardEmpty = true;
    QFrame* card = m_elements.card;
    card->hide();
    ui::setClassFlag(card, "is-complete-pulse", false, true);
    m_media->hide();
    m_image->setSource({}, {});
    m_image->setAccessibleName({});
    m_image->hide();
    m_prevButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    m_position->clear();
    m_title->clear();
    m_meta->clear();
    m_summary->clear();
    // Deleting each row's item frame also deletes its check box, label, timer button and hint,
    // since they are its descendants. Forgetting the rows and the routine key makes the next
    // showCard rebuild them.
    for (const StepRow& row : m_stepRows) delete row.item;
    m_stepRows.clear();
    m_stepsRoutineKey.clear();
    // A default card model supplies the resting guide and complete texts.
    const guidance::RoutineCardModel hidden;
    m_linkButton->hide();
    ui::setTextIfChanged(m_linkButton, hidden.guideText);
    ui::setTextIfChanged(m_completeButton, hidden.completeText);
    m_completeButton->setEnabled(false);
    m_progress->clear();
}

void RoutineCardView::showCard(const guidance::RoutineCardModel& card) {
    if (!card.cardVisible) {
        resetCard();
        return;
    }
    // Clearing the flag lets the next resetCard run again.
    m_cardEmpty = false;
    if (card.imageSource.isEmpty()) {
        m_media->hide();
        m_image->setSource({}, {});
        m_image->setAccessibleName({});
        m_image->hide();
        m_position->clear();
    } else {
        const QWidget* top = m_image->window();
        // The cap follows the window's current height: a window 850 pixels high caps the picture
        // at 110, and one 900 or more caps it at 220.
        m_image->setMaximumPictureHeight(top && top->height() < kShortWindowHeight ? 110 : 220);
        // RoutineImageView::setSource returns early when the source is unchanged, so redraws of
        // the same image do not reload the file.
        m_image->setSource(card.imageSource, card.imageFile);
        m_image->setAccessibleName(card.imageAccessibleName);
        m_image->show();
        m_media->show();
        ui::setAnnouncedText(m_position, card.imagePosition);
    }
    m_prevButton->setEnabled(card.previousImageEnabled);
    m_nextButton->setEnabled(card.nextImageEnabled);

    ui::setTextIfChanged(m_title, card.title);
    ui::setTextIfChanged(m_meta, card.meta);
    ui::setTextIfChanged(m_summary, card.summary);

    // Rows are rebuilt only for a new routine key. For the same routine, showSteps updates them in
    // place, so keyboard focus on a check box or timer button survives the redraw.
    if (m_stepsRoutineKey != card.routineKey) rebuildSteps(card);
    showSteps(card);

    // The guide text is set in both branches, so the hidden button still carries the card's text.
    if (card.guideVisible) {
        ui::setTextIfChanged(m_linkButton, card.guideText);
        m_linkButton->show();
    } else {
        m_linkButton->hide();
        ui::setTextIfChanged(m_linkButton, card.guideText);
    }
    ui::setTextIfChanged(m_completeButton, card.completeText);
    m_completeButton->setEnabled(card.completeEnabled);

    ui::setAnnouncedText(m_progress, card.progress);
    ui::setClassFlag(m_elements.card, "is-complete-pulse", card.completionPulse, true);
    m_elements.card->show();
}

// Rows from the previous routine are deleted first. Each card step then gets a frame holding a
// check box with its clickable text and, for timed steps, a timer button with a hint line.
void RoutineCardView::rebuildSteps(const guidance::RoutineCardModel& card) {
    for (const StepRow& row : m_stepRows) delete row.item;
    m_stepRows.clear();
    m_stepsRoutineKey = card.routineKey;
    for (const auto& step : card.steps) {
        StepRow row;
        row.id = step.id;
        auto* item = new QFrame(m_steps);
        item->setProperty("break-routine-step-item", true);
        auto* itemLayout = new QVBoxLayout(item);
        itemLayout->setContentsMargins(10, 8, 10, 8);
        itemLayout->setSpacing(6);

        auto* labelRow = new QWidget(item);
        labelRow->setProperty("break-routine-step-label", true);
        auto* labelLayout = new QHBoxLayout(labelRow);
        labelLayout->setContentsMargins(0, 0, 0, 0);
        labelLayout->setSpacing(10);
        auto* box = new QCheckBox(labelRow);
        box->setProperty("break-routine-step-checkbox", true);
        box->setProperty(kStepIdProperty, QString::fromStdString(step.id));
        box->setAccessibleName(step.text);
        box->setCursor(Qt::PointingHandCursor);
        auto* text = new QLabel(step.text, labelRow);
        text->setProperty("break-routine-step-text", true);
        text->setWordWrap(true);
        text->installEventFilter(new StepTextClicks(box, text));
        labelLayout->addWidget(box, 0, Qt::AlignTop);
        labelLayout->addWidget(text, 1);
        itemLayout->addWidget(labelRow);
        // Any change of the box counts, by pointer, keyboard or assistive technology (whose
        // toggle action emits no click); redraws that only mirror the state are skipped.
        connect(box, &QCheckBox::toggled, this,
                [this, id = step.id, box = QPointer<QCheckBox>(box)](bool checked) {
                    // The QPointer turns null if the box is deleted, and onStepToggled then
                    // receives null; its own guard checks for that before touching the box.
                    onStepToggled(id, box, checked);
                });
        row.checkbox = box;
        row.text = text;

        // Only steps the card marks hasTimer get the timer row. row.timerButton stays null
        // otherwise, which showSteps checks.
        if (step.hasTimer) {
            auto* timerRow = new QWidget(item);
            timerRow->setProperty("break-routine-step-timer-row", true);
            auto* timerLayout = new QHBoxLayout(timerRow);
            // The 28-pixel left margin indents the timer row relative to the check box row.
            timerLayout->setContentsMargins(28, 0, 0, 0);
            timerLayout->setSpacing(10);
            auto* button = new QPushButton(timerRow);
            button->setProperty("secondary-btn", true);
            button->setProperty("btn-secondary", true);
            button->setProperty("break-routine-step-timer-btn", true);
            button->setProperty(kTimerStepIdProperty, QString::fromStdString(step.id));
            button->setCursor(Qt::PointingHandCursor);
            auto* hint = new QLabel(timerRow);
            hint->setProperty("break-routine-step-timer-hint", true);
            timerLayout->addWidget(button);
            timerLayout->addWidget(hint, 1);
            itemLayout->addWidget(timerRow);
            connect(button, &QPushButton::clicked, this,
                    [this, id = step.id]() { m_player.toggleStepTimer(id); });
            row.timerButton = button;
            row.hint = hint;
        }
        m_stepsLayout->addWidget(item);
        row.item = item;
        m_stepRows.push_back(row);
    }
}

// The first check stops echoes. When showSteps or this method calls setChecked to mirror the
// player, the player already holds that state, and nothing is sent back. With no active routine,
// the change always goes to the player.
void RoutineCardView::onStepToggled(const std::string& stepId, QCheckBox* box, bool checked) {
    const std::optional<std::string>& key = m_player.activeRoutineKey();
    if (key && m_player.isStepTicked(*key, stepId) == checked) return;
    // Held in a QPointer because the player's handling may lead to the box being deleted before
    // the check below.
    QPointer<QCheckBox> guard(box);
    m_player.setStepChecked(stepId, checked);
    // A refused change (outside a break, say) must not stay drawn.
    if (guard && key) {
        const bool ticked = m_player.isStepTicked(*key, stepId);
        // Setting the box back emits toggled again; that nested call finds the box equal to the
        // player's state and returns at the first check.
        if (guard->isChecked() != ticked) guard->setChecked(ticked);
    }
}

// Rows are matched to card steps by id; a row whose step is absent from the card is left as drawn.
void RoutineCardView::showSteps(const guidance::RoutineCardModel& card) {
    for (const StepRow& row : m_stepRows) {
        const auto step = std::find_if(card.steps.begin(), card.steps.end(),
                                       [&row](const auto& s) { return s.id == row.id; });
        if (step == card.steps.end()) continue;
        ui::setClassFlag(row.item, "is-checked", step->checked, true);
        ui::setClassFlag(row.item, "is-pulse", step->pulse, true);
        // setChecked runs only on a real difference, so an unchanged row emits no toggled. When it
        // does differ, onStepToggled finds the player already in that state and returns.
        if (row.checkbox->isChecked() != step->checked) row.checkbox->setChecked(step->checked);
        row.checkbox->setEnabled(step->enabled);
        if (!row.timerButton) continue;
        ui::setTextIfChanged(row.timerButton, step->timerText);
        row.timerButton->setAccessibleName(step->timerAccessibleName);
        ui::setTextIfChanged(row.hint, step->timerHint);
        // The timer button follows the step's enabled flag, like its check box.
        row.timerButton->setEnabled(step->enabled);
    }
}

}  // namespace quorvel::main_window
