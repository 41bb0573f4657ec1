/*
 * Shows the quick setup as a dimmed overlay covering the main window, building its dialog when it
 * opens and releasing it when it finishes. open loads the current preferences into four combo
 * boxes. goToStep shows one panel at a time and restarts a slide animation, whose values
 * layoutStage applies frame by frame, while next, back and the dots move between steps. finish
 * builds preferences from the choices when applying, tears the dialog down, and hands the result,
 * or nothing, to the session's finish callback. While the overlay is open, an application-wide
 * event filter sends key presses in this window to handleKey. Widget pointers are null whenever no
 * dialog is built, and methods check m_dialog first.
 */
#include "main_window/onboarding_wizard.h"

#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QApplication>
#include <QComboBox>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvel::main_window {

namespace {

// Each option stores its value as item data and its text as the visible label. The boxes are made
// without a parent and get one when buildStep places them in a panel.
QComboBox* makeChoice(QWidget* parent, const char* id,
                      std::initializer_list<std::pair<const char*, const char*>> options) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(id));
    for (const auto& [value, text] : options) {
        box->addItem(QString::fromUtf8(text), QString::fromLatin1(value));
    }
    return box;
}

void select(QComboBox* box, const std::string& value) {
    // A value missing from the items selects the first item, which is the fallback option of each
    // box.
    const int index = box->findData(QString::fromStdString(value));
    box->setCurrentIndex(index < 0 ? 0 : index);
}

std::string value(const QComboBox* box) {
    // Returns the stored value of the current item, not the text shown to the user.
    return box->currentData().toString().toStdString();
}

// cubic-bezier(0.22, 1, 0.36, 1): a quick start that settles softly.
QEasingCurve slideCurve() {
    // A Qt spline segment takes two control points and an end point, and starts implicitly at
    // (0,0).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.22, 1.0), QPointF(0.36, 1.0), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace

// The overlay stays hidden until open. The filter on the page lets eventFilter keep the overlay
// the size of the page when the page resizes.
OnboardingWizard::OnboardingWizard(QWidget* page, Session session)
    : QWidget(page), m_page(page), m_session(std::move(session)) {
    setObjectName(QStringLiteral("premium-onboarding-overlay"));
    hide();
    // The dialog is built when it opens and let go when it closes: most days it never opens.
    page->installEventFilter(this);
}

OnboardingWizard::~OnboardingWizard() {
    // open installs the application-wide filter and finish removes it; if the wizard is destroyed
    // while open, the filter is removed here instead.
    if (m_open) qApp->removeEventFilter(this);
}

void OnboardingWizard::build() {
    // Any layout left from an earlier build is deleted, because a QWidget takes a new layout only
    // when it has none.
    delete layout();
    // Made with the first dialog, as its animation: the first animation of a process sets up
    // Qt's animation support, which stays in memory.
    if (!m_slide) {
        m_slide = new QVariantAnimation(this);
        m_slide->setDuration(kSlideMs);
        m_slide->setStartValue(0.0);
        m_slide->setEndValue(1.0);
        m_slide->setEasingCurve(slideCurve());
        // Each animation value repositions and fades the active panel.
        connect(m_slide, &QVariantAnimation::valueChanged, this, [this]() { layoutStage(); });
    }
    // The style sheet is set on each build and cleared in release.
    setStyleSheet(theme::onboardingStyleSheet());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    m_dialog = new QFrame(this);
    m_dialog->setObjectName(QStringLiteral("premium-onboarding-dialog"));
    // This minimum width also gives fitStage its narrowest measuring width.
    m_dialog->setMinimumWidth(440);
    m_dialog->setMaximumWidth(560);
    ui::setAccessibleLabelledBy(m_dialog, QStringLiteral("premium-onboarding-title"));
    outer->addWidget(m_dialog, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(m_dialog);
    layout->setContentsMargins(28, 24, 28, 22);
    layout->setSpacing(10);
    layout->addWidget(
        ui::makeLabel(m_dialog, "premium-onboarding-kicker", QStringLiteral("Quick Setup")));
    QLabel* title = ui::makeLabel(m_dialog, "premium-onboarding-title",
                                  QStringLiteral("Set up your break coach in under 2 minutes"));
    title->setWordWrap(true);
    ui::markHeading(title);
    layout->addWidget(title);
    QLabel* subtitle = ui::makeLabel(
        m_dialog, "premium-onboarding-subtitle",
        QStringLiteral("Choose your defaults now. You can tweak everything later in Settings."));
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    auto* progress = new QHBoxLayout;
    m_stepLabel = ui::makeLabel(m_dialog, "premium-onboarding-step-label",
                                QStringLiteral("Step 1 of 4"));
    progress->addWidget(m_stepLabel, 1);
    auto* dots = new QWidget(m_dialog);
    dots->setObjectName(QStringLiteral("premium-onboarding-step-dots"));
    dots->setAccessibleName(QStringLiteral("Quick setup steps"));
    auto* dotsLayout = new QHBoxLayout(dots);
    dotsLayout->setContentsMargins(0, 0, 0, 0);
    dotsLayout->setSpacing(6);
    for (int i = 0; i < kOnboardingSteps; ++i) {
        auto* dot = new QPushButton(dots);
        dot->setProperty("data-premium-onboarding-step-dot", i);
        dot->setProperty("step-dot", true);
        dot->setAccessibleName(QStringLiteral("Go to step %1").arg(i + 1));
        dot->setFixedSize(14, 14);
        dot->setCursor(Qt::PointingHandCursor);
        dotsLayout->addWidget(dot);
        m_dots[static_cast<std::size_t>(i)] = dot;
        // A dot jumps straight to its step, then re-checks voice availability and focuses that
        // step's input, as next and back do.
        connect(dot, &QPushButton::clicked, this, [this, i]() {
            goToStep(i);
            refreshStatus();
            focusStepInput();
        });
    }
    progress->addWidget(dots);
    layout->addLayout(progress);

    // The panels share a stage and slide within it.
    m_stage = new QWidget(m_dialog);
    m_stage->setObjectName(QStringLiteral("premium-onboarding-stage"));
    // The stage filter refits the stage height and re-places the panel whenever the stage resizes.
    m_stage->installEventFilter(this);
    layout->addWidget(m_stage);

    // The inputs and hints are made without a parent; buildStep reparents each into its panel.
    m_routine = makeChoice(nullptr, "premium-onboarding-routine-input",
                           {{"auto", "Auto (recommended)"},
                            {"routines.eyes", "Eyes reset"},
                            {"routines.hydration", "Hydration"},
                            {"routines.mobility", "Mobility"}});
    m_tone = makeChoice(nullptr, "premium-onboarding-tone-input",
                        {{"balanced", "Balanced"}, {"gentle", "Gentle"}, {"focused", "Focused"}});
    m_voice = makeChoice(nullptr, "premium-onboarding-voice-input",
                         {{"off", "Voice off"},
                          {"calm", "Calm guide"},
                          {"steady", "Steady guide"},
                          {"neutral", "Neutral guide"}});
    m_strictness = makeChoice(nullptr, "premium-onboarding-strictness-input",
                              {{"standard", "Standard"}, {"strict", "Strict mode"}});
    m_routineHint = ui::makeLabel(nullptr, "premium-onboarding-routine-hint");
    m_toneHint = ui::makeLabel(nullptr, "premium-onboarding-tone-hint");
    m_voiceHint = ui::makeLabel(nullptr, "premium-onboarding-voice-hint");
    m_strictnessHint = ui::makeLabel(nullptr, "premium-onboarding-strictness-hint");
    // Array index equals step index, because goToStep, layoutStage and focusStepInput index it by
    // m_step.
    m_panels = {
        buildStep(0, QStringLiteral("Preferred routine"),
                  QStringLiteral("Pick your default break style. Auto lets the coach choose from "
                                 "your history."),
                  QStringLiteral("Routine preset"), m_routine, m_routineHint),
        buildStep(1, QStringLiteral("Coaching tone"),
                  QStringLiteral("Set how assertive reminders and adaptive routines should feel "
                                 "day to day."),
                  QStringLiteral("Tone profile"), m_tone, m_toneHint),
        buildStep(2, QStringLiteral("Voice guidance"),
                  QStringLiteral("Select your voice style for read-aloud guidance during breaks "
                                 "and routines."),
                  QStringLiteral("Voice profile"), m_voice, m_voiceHint),
        buildStep(3, QStringLiteral("Strictness"),
                  QStringLiteral("Choose whether breaks are strictly enforced or more flexible."),
                  QStringLiteral("Enforcement style"), m_strictness, m_strictnessHint),
    };

    m_status = ui::makeLabel(m_dialog, "premium-onboarding-status");
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_skip = ui::makeButton(m_dialog, "premium-onboarding-skip-btn",
                            QStringLiteral("Skip for now"), "btn-ghost");
    m_back = ui::makeButton(m_dialog, "premium-onboarding-back-btn", QStringLiteral("Back"),
                            "btn-secondary");
    m_apply = ui::makeButton(m_dialog, "premium-onboarding-apply-btn", QStringLiteral("Next"),
                             "btn-primary");
    actions->addWidget(m_skip);
    actions->addStretch(1);
    actions->addWidget(m_back);
    actions->addWidget(m_apply);
    layout->addLayout(actions);

    // Skip finishes without building preferences.
    connect(m_skip, &QPushButton::clicked, this, [this]() { finish(false); });
    connect(m_back, &QPushButton::clicked, this, &OnboardingWizard::back);
    connect(m_apply, &QPushButton::clicked, this, &OnboardingWizard::next);
    // Any change to a choice updates every hint and the status. open blocks these signals while it
    // sets the starting values.
    for (QComboBox* box : {m_routine, m_tone, m_voice, m_strictness}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this]() {
            refreshHints();
            refreshStatus();
        });
    }
}

QWidget* OnboardingWizard::buildStep(int index, const QString& title, const QString& explanation,
                                     const QString& label, QComboBox* input, QLabel* hint) {
    // Panels live directly in the stage, which has no layout: layoutStage places the active one
    // with setGeometry.
    auto* panel = new QWidget(m_stage);
    panel->setProperty("data-premium-onboarding-step", index);
    panel->setProperty("step-panel", true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(8);
    QLabel* heading = new QLabel(title, panel);
    heading->setProperty("step-title", true);
    ui::markHeading(heading);
    layout->addWidget(heading);
    QLabel* text = new QLabel(explanation, panel);
    text->setWordWrap(true);
    layout->addWidget(text);
    QLabel* caption = new QLabel(label, panel);
    caption->setProperty("field-label", true);
    // The caption is the input's buddy, which ties the label to the input it describes.
    caption->setBuddy(input);
    layout->addWidget(caption);
    input->setParent(panel);
    input->setAccessibleName(label);
    input->installEventFilter(this);
    layout->addWidget(input);
    // The hint shows under the choice and as its tooltip.
    hint->setParent(panel);
    hint->setWordWrap(true);
    hint->setProperty("hint", true);
    layout->addWidget(hint);
    // A step shorter than the tallest keeps its spacing and leaves the rest of the stage empty.
    layout->addStretch(1);
    // Every panel starts hidden; goToStep shows the active one.
    panel->hide();
    return panel;
}

OnboardingSelections OnboardingWizard::selections() const {
    // Before build or after release, the choices come from the stored preferences, or from
    // defaults if there is no preferences callback.
    if (!m_dialog) {
        return m_session.preferences ? selectionsFromPreferences(m_session.preferences())
                                     : OnboardingSelections{};
    }
    OnboardingSelections s;
    s.preferredRoutine = readRoutineChoice(value(m_routine));
    s.tone = readToneChoice(value(m_tone));
    s.voice = readVoiceChoice(value(m_voice));
    // Strictness has no read function: only "strict" counts as strict.
    s.strictMode = value(m_strictness) == "strict";
    return s;
}

void OnboardingWizard::refreshHints() {
    const OnboardingSelections s = selections();
    // Each box is paired with its hint label and text, and the same text becomes both the box's
    // tooltip and the label's text.
    const std::pair<QComboBox*, std::pair<QLabel*, QString>> hints[] = {
        {m_routine, {m_routineHint, routineHint(s.preferredRoutine)}},
        {m_tone, {m_toneHint, toneHint(s.tone)}},
        {m_voice, {m_voiceHint, voiceHint(s.voice)}},
        {m_strictness, {m_strictnessHint, strictnessHint(s.strictMode)}},
    };
    for (const auto& [box, hint] : hints) {
        box->setToolTip(hint.second);
        ui::setTextIfChanged(hint.first, hint.second);
    }
}

void OnboardingWizard::refreshStatus() {
    if (!m_dialog) return;
    // Voice counts as unavailable when there is no callback, or when the callback rejects the
    // engine in the stored preferences. In that case the voice box is disabled and the notice is
    // shown.
    const bool available =
        m_session.voiceAvailable &&
        m_session.voiceAvailable(m_session.preferences().voiceGuidanceEngine);
    m_voice->setEnabled(available);
    ui::setAnnouncedText(m_status, onboardingStatus(available));
}

void OnboardingWizard::open(bool force) {
    // Opening while already open only refreshes the hints and status.
    if (m_open) {
        refreshHints();
        refreshStatus();
        return;
    }
    // force opens the setup even after it has been completed.
    if (!force && m_session.completed && m_session.completed()) return;
    if (m_session.beforeOpen) m_session.beforeOpen();
    if (!m_dialog) build();

    const OnboardingSelections s = selectionsFromPreferences(m_session.preferences());
    // Signals are blocked so setting the starting values does not refresh once per box;
    // refreshHints runs once afterwards.
    for (QComboBox* box : {m_routine, m_tone, m_voice, m_strictness}) box->blockSignals(true);
    select(m_routine, s.preferredRoutine);
    select(m_tone, s.tone);
    select(m_voice, s.voice);
    select(m_strictness, s.strictMode ? "strict" : "standard");
    for (QComboBox* box : {m_routine, m_tone, m_voice, m_strictness}) box->blockSignals(false);
    refreshHints();

    QWidget* focus = m_page ? m_page->focusWidget() : nullptr;
    // Focus outside the overlay is remembered so finish can restore it; focus inside the wizard
    // itself is ignored.
    m_previousFocus = focus && !isAncestorOf(focus) ? focus : nullptr;
    // m_step is reset before goToStep(0), so onboardingStep sees 0 as the previous step and the
    // first panel slides in from the right.
    m_step = 0;
    goToStep(0);
    m_open = true;
    // The overlay covers the whole page.
    if (m_page) setGeometry(m_page->rect());
    ui::fitDialogButtons({m_skip, m_back, m_apply});
    // The stage height is fitted before show, so the dialog appears at its final size.
    fitStage();
    show();
    raise();
    if (m_page) ui::setClassFlag(m_page, "dialog-open", true, true);
    // The application-wide filter lets key presses reach handleKey wherever focus sits in this
    // window.
    qApp->installEventFilter(this);
    // Status refreshes before focus, so focusStepInput sees whether the voice box is enabled.
    refreshStatus();
    focusStepInput();
}

void OnboardingWizard::goToStep(double requested) {
    if (!m_dialog) return;
    // onboardingStep clamps the request and compares it with the current step to choose the slide
    // direction.
    const OnboardingStepView view = onboardingStep(requested, m_step);
    m_step = view.step;
    m_slideFromRight = view.slideFromRight;
    ui::setTextIfChanged(m_stepLabel, view.label);
    m_back->setEnabled(view.backEnabled);
    ui::setTextIfChanged(m_apply, view.applyText);
    refreshHints();
    // Only the active panel is visible. Its dot carries the is-active flag, an aria-current
    // property of "step" and a "Current step" description; the other dots have these cleared.
    for (int i = 0; i < kOnboardingSteps; ++i) {
        const bool active = i == m_step;
        QWidget* panel = m_panels[static_cast<std::size_t>(i)];
        panel->setVisible(active);
        ui::setClassFlag(panel, "is-active", active);
        QPushButton* dot = m_dots[static_cast<std::size_t>(i)];
        ui::setClassFlag(dot, "is-active", active);
        dot->setProperty("aria-current", active ? QStringLiteral("step") : QString());
        dot->setAccessibleDescription(active ? QStringLiteral("Current step") : QString());
    }
    // The shown panel slides in from 12 pixels on the side it comes from, fading in.
    QWidget* panel = m_panels[static_cast<std::size_t>(m_step)];
    // One opacity effect is made per panel and reused on later visits.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(panel);
        panel->setGraphicsEffect(fade);
    }
    // The animation restarts from 0. layoutStage runs before start so the first frame, 12 px off
    // and transparent, applies at once.
    m_slide->stop();
    m_slide->setCurrentTime(0);
    layoutStage();
    m_slide->start();
}

void OnboardingWizard::layoutStage() {
    if (!m_stage) return;
    // With no animation, t is 1: the panel sits at rest and fully opaque.
    const double t = m_slide ? m_slide->currentValue().toDouble() : 1.0;
    QWidget* panel = m_panels[static_cast<std::size_t>(m_step)];
    // For example, at t = 0.5 sliding from the right, int(12 × 0.5) = 6 px to the right; from the
    // left it is -6.
    const int offset = static_cast<int>(kSlideOffsetPx * (1.0 - t)) * (m_slideFromRight ? 1 : -1);
    // The panel fills the stage, shifted sideways by the offset.
    panel->setGeometry(offset, 0, m_stage->width(), m_stage->height());
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect())) {
        fade->setOpacity(t);
    }
}

void OnboardingWizard::fitStage() {
    // Room for the tallest step, as its texts wrap in the stage's width with the fonts the style
    // gives them, so the dialog keeps its size from step to step and cuts off no line.
    // Before the dialog is laid out the stage has no width of its own yet: the narrowest the
    // dialog can be stands in for it.
    const QMargins margins = m_dialog->layout()->contentsMargins();
    // With the margins of 28 on each side, 440 − 28 − 28 = 384 px is used before the stage has a
    // width.
    const int narrowest = m_dialog->minimumWidth() - margins.left() - margins.right();
    const int width = std::max(m_stage->width(), narrowest);
    int height = 0;
    for (QWidget* panel : m_panels) {
        // Polishing applies the style sheet's fonts before the height is measured.
        panel->ensurePolished();
        height = std::max(height, panel->layout()->totalHeightForWidth(width));
    }
    // Setting the height only when it changes leaves an unchanged stage alone.
    if (m_stage->minimumHeight() != height) m_stage->setMinimumHeight(height);
}

void OnboardingWizard::focusStepInput() {
    QComboBox* inputs[] = {m_routine, m_tone, m_voice, m_strictness};
    // m_step is always 0..3 here, because onboardingStep clamps it.
    QComboBox* input = inputs[m_step];
    if (input->isEnabled()) {
        input->setFocus(Qt::OtherFocusReason);
    } else {
        // When the input is disabled, as the voice box is when voice is unavailable, focus moves
        // to the apply button.
        m_apply->setFocus(Qt::OtherFocusReason);
    }
}

void OnboardingWizard::next() {
    if (!m_dialog) return;
    // On the last step, next saves and closes.
    if (m_step >= kOnboardingSteps - 1) {
        finish(true);
        return;
    }
    goToStep(m_step + 1);
    refreshStatus();
    focusStepInput();
}

void OnboardingWizard::back() {
    // Back does nothing on step 0, where the button is also disabled.
    if (!m_dialog || m_step <= 0) return;
    goToStep(m_step - 1);
    refreshStatus();
    focusStepInput();
}

void OnboardingWizard::finish(bool apply) {
    if (!m_open) return;
    std::optional<model::Preferences> chosen;
    // Preferences are built before release, while the combo boxes still exist; afterwards
    // selections() would read the stored preferences instead.
    if (apply) chosen = buildOnboardingPreferences(m_session.preferences(), selections());
    // Clearing m_open first makes any further finish call return early.
    m_open = false;
    m_slide->stop();
    qApp->removeEventFilter(this);
    hide();
    // The page stays dimmed if a quit confirmation is also open.
    const bool keepDimmed = m_session.quitConfirmationOpen && m_session.quitConfirmationOpen();
    if (m_page && !keepDimmed) ui::setClassFlag(m_page, "dialog-open", false, true);
    // Focus is restored only if the earlier widget still exists, is visible and is enabled.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled()) {
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    }
    // release runs before the callback, so the callback sees the wizard closed and its widgets
    // gone.
    release();
    if (m_session.finish) m_session.finish(std::move(chosen));
}

void OnboardingWizard::release() {
    // A button of the dialog may be what called: the widgets go once the event is handled.
    m_dialog->setParent(nullptr);
    m_dialog->deleteLater();
    m_dialog = nullptr;
    setStyleSheet(QString());
    m_stage = nullptr;
    m_stepLabel = m_status = nullptr;
    m_routineHint = m_toneHint = m_voiceHint = m_strictnessHint = nullptr;
    m_routine = m_tone = m_voice = m_strictness = nullptr;
    m_skip = m_back = m_apply = nullptr;
    // The arrays are reset to null pointers so they hold nothing that points into the deleted
    // dialog.
    m_dots = {};
    m_panels = {};
}

bool OnboardingWizard::eventFilter(QObject* watched, QEvent* event) {
    // Page resizes move the overlay only while it is open.
    if (watched == m_page && event->type() == QEvent::Resize && m_open) {
        setGeometry(m_page->rect());
    } else if (watched == m_stage && event->type() == QEvent::Resize) {
        // Wrapped text depends only on width, so fitStage reruns only when the width changes; any
        // resize re-places the panel.
        if (static_cast<QResizeEvent*>(event)->oldSize().width() != m_stage->width()) fitStage();
        layoutStage();
    } else if (m_open && event->type() == QEvent::KeyPress && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->window() == window()) {
        if (handleKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool OnboardingWizard::handleKey(QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Escape:
            finish(false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A focused button of the dialog handles Enter itself.
            QWidget* focus = QApplication::focusWidget();
            // Returning false lets a focused dialog button take the Enter press itself.
            if (focus && m_dialog->isAncestorOf(focus) && qobject_cast<QAbstractButton*>(focus)) {
                return false;
            }
            // Auto-repeats are swallowed, so holding Enter advances only one step.
            if (key->isAutoRepeat()) return true;
            next();
            return true;
        }
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab combined with Ctrl or Alt passes through untouched.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
            // Shift+Tab can arrive as Backtab or as Tab with Shift held; both move backwards.
            cycleFocus(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        default:
            return false;
    }
}

void OnboardingWizard::cycleFocus(bool backwards) {
    QList<QWidget*> cycle;
    for (QWidget* w : m_dialog->findChildren<QWidget*>()) {
        // Hidden panels' inputs are not visible, so the cycle covers only the current step and the
        // dialog's enabled controls.
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(m_dialog) && w->isEnabled()) {
            cycle.append(w);
        }
    }
    // Reading order: top to bottom, then left to right.
    std::sort(cycle.begin(), cycle.end(), [this](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(m_dialog, QPoint(0, 0));
        const QPoint pb = b->mapTo(m_dialog, QPoint(0, 0));
        // Widgets on the same row are ordered left to right.
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    if (cycle.isEmpty()) return;
    const qsizetype at = cycle.indexOf(QApplication::focusWidget());
    const qsizetype n = cycle.size();
    // Wraps around: with n = 5, forward from index 4 goes to 0, and backwards from 0 gives (0 + 4)
    // % 5 = 4. With focus outside the cycle, it goes to the first widget, or the last when moving
    // backwards.
    const qsizetype next = at < 0 ? (backwards ? n - 1 : 0) : (at + (backwards ? n - 1 : 1)) % n;
    cycle.at(next)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void OnboardingWizard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A dark fill at alpha 150 of 255 dims the page behind the dialog.
    painter.fillRect(rect(), QColor(15, 23, 42, 150));
}

}  // namespace quorvel::main_window
