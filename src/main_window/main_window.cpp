#include "main_window/main_window.h"

#include "main_window/input_router.h"
#include "main_window/quit_controls.h"
#include "main_window/sitting_screen.h"
#include "main_window/theme.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel::main_window {

namespace {

constexpr char kThemeDark[] = "theme-dark";
constexpr char kThemeLight[] = "theme-light";
constexpr char kCompactMode[] = "compact-mode";
constexpr char kDarkSurface[] = "dark-surface";

}  // namespace

// ---- construction ----------------------------------------------------------------------------

MainWindow::MainWindow(host::Scheduler& scheduler, const host::Clock& clock,
                       MainWindowActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("main-root"));
    setWindowTitle(QStringLiteral("Quorvel"));
    // The page's texts are in the desktop's font, sized by the style sheet; only the countdown
    // and its reminder take the theme's font (SittingScreen::applyLayout). The window itself
    // keeps the desktop's font too, so that nothing a child measures while the page is built
    // changes when the window gets its frame.
    setStyleSheet(theme::mainWindowStyleSheet(m_darkSurface));
    buildPage(scheduler, clock);
    m_quit->placeConfirmation(this, m_content);
    connectScreens();

    // Ahead of every other handler: strict keys, the context menu, dragging and the hold on
    // Quit are decided there for every widget of this window.
    m_input = std::make_unique<InputRouter>(
        this, m_sitting, m_quit,
        InputRouter::Hooks{
            .strictKey = m_actions.strictKey,
            .contextMenuRequest = m_actions.contextMenuRequest,
            .startDrag = m_actions.startDrag,
            .dragEnabled = [this] { return m_compactDrawn && m_model.state == Phase::Sitting; }});
    connect(qApp, &QApplication::focusChanged, this, [this] { updateControlsRevealed(); });

    render(MainViewModel{});
    // The first thing a keyboard user reaches is the primary action.
    m_sitting->startButton()->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
    // Children are destroyed after this body; focus moving meanwhile must not reach a
    // half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
    m_input.reset();
}

void MainWindow::buildPage(host::Scheduler& scheduler, const host::Clock& clock) {
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // The window is sized by the window manager (760 x 670, full screen, 280 x 112); the page
    // never forces a minimum size on it.
    pageLayout->setSizeConstraint(QLayout::SetNoConstraint);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("main-content"));
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    pageLayout->addWidget(m_content);

    m_warningBar = new QWidget(m_content);
    m_warningBar->setObjectName(QStringLiteral("session-warning-bar"));
    auto* warningLayout = new QVBoxLayout(m_warningBar);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    m_sessionWarning = ui::makeLabel(m_warningBar, "session-warning");
    m_sessionWarning->setWordWrap(true);
    m_sessionWarning->setAlignment(Qt::AlignCenter);
    m_sessionWarning->hide();
    warningLayout->addWidget(m_sessionWarning);
    contentLayout->addWidget(m_warningBar);

    m_sitting = new SittingScreen(scheduler, clock, m_content);
    m_quit = m_sitting->quitControls();
    contentLayout->addWidget(m_sitting, 1);
}

BreakScreen* MainWindow::breakScreen() {
    if (m_break) return m_break;
    m_break = new BreakScreen(m_content);
    m_break->hide();
    m_content->layout()->addWidget(m_break);
    static_cast<QVBoxLayout*>(m_content->layout())->setStretchFactor(m_break, 1);
    connect(m_break, &BreakScreen::resumeRequested, this, [this] {
        if (m_actions.resumeWork) m_actions.resumeWork();
    });
    m_break->setDarkSurface(m_darkSurface);
    if (!m_timerColor.isEmpty()) {
        m_break->setTimerStyleSheet(QStringLiteral("color: %1;").arg(m_timerColor));
    }
    if (m_breakSections) {
        m_breakSectionRenderer = m_breakSections(m_break->routineElements(), m_break);
    }
    if (m_rendered) m_break->render(m_model);
    // Styled now rather than when the break shows it.
    m_break->ensurePolished();
    return m_break;
}

void MainWindow::keepBreakScreenFor(const MainViewModel& model) {
    if (model.state != Phase::Sitting) return;
    if (!model.hasStartedDay) {
        releaseBreakScreen();
    } else if (model.remainingSeconds <= kBuildBreakAheadSeconds) {
        // Built while the countdown still runs, so that the break appears at once when due.
        breakScreen();
    } else if (model.remainingSeconds > kReleaseBreakAfterSeconds) {
        releaseBreakScreen();
    }
}

void MainWindow::releaseBreakScreen() {
    if (!m_break || m_breakScreenHeld || m_model.state == Phase::Break) return;
    m_breakSectionRenderer = nullptr;
    // A control of the screen may be what is being handled now: the screen leaves the window
    // at once and is deleted once that is done.
    m_break->hide();
    m_break->setParent(nullptr);
    m_break->deleteLater();
    m_break = nullptr;
}

void MainWindow::connectScreens() {
    const auto call = [](const std::function<void()>& action) {
        return [&action] {
            if (action) action();
        };
    };
    connect(m_sitting, &SittingScreen::startDayRequested, this, call(m_actions.startDay));
    connect(m_sitting, &SittingScreen::startBreakNowRequested, this, [this] { startBreakNow(); });
    connect(m_sitting, &SittingScreen::statsRequested, this, call(m_actions.openStats));
    connect(m_sitting, &SittingScreen::settingsRequested, this, call(m_actions.openSettings));
    connect(m_sitting, &SittingScreen::compactModeRequested, this,
            call(m_actions.enterCompactMode));
    connect(m_sitting, &SittingScreen::expandRequested, this, call(m_actions.leaveCompactMode));
    connect(m_sitting, &SittingScreen::legalRequested, this, [this](const QString& section) {
        if (m_actions.openLegal) m_actions.openLegal(section);
    });
    connect(m_sitting, &SittingScreen::politelyAnnounced, this, &MainWindow::politelyAnnounced);
    connect(m_quit, &QuitControls::quitRequested, this, [this](const QString& source) {
        if (m_actions.requestQuit) m_actions.requestQuit(source);
    });
}

void MainWindow::startBreakNow() {
    const bool available = m_actions.isManualBreakAvailable ? m_actions.isManualBreakAvailable()
                                                            : m_model.manualBreakStartAvailable;
    if (available && m_actions.startBreakNow) m_actions.startBreakNow();
}

const BreakRoutineElements& MainWindow::routineElements() const {
    m_breakScreenHeld = true;
    return const_cast<MainWindow*>(this)->breakScreen()->routineElements();
}

// ---- redraw ----------------------------------------------------------------------------------

void MainWindow::setViewModelDecorator(ViewModelDecorator decorator) {
    m_decorator = std::move(decorator);
}

void MainWindow::setSectionRenderer(SectionRenderer renderer) {
    m_sectionRenderer = std::move(renderer);
}

void MainWindow::setBreakSections(BreakSections sections) {
    m_breakSections = std::move(sections);
    m_breakSectionRenderer = nullptr;
    if (m_break && m_breakSections) {
        m_breakSectionRenderer = m_breakSections(m_break->routineElements(), m_break);
    }
}

void MainWindow::render(const SessionEngine& engine) {
    MainViewModel model = MainViewModel::fromEngine(engine);
    if (m_decorator) m_decorator(model);
    render(model);
}

bool MainWindow::onlyTheSittingCountdownMoved(const MainViewModel& model) {
    if (!m_rendered || model.state != Phase::Sitting || m_model.state != Phase::Sitting) {
        return false;
    }
    // Compared in place: the preferences may hold a whole custom sound.
    const std::int64_t shown = m_model.remainingSeconds;
    m_model.remainingSeconds = model.remainingSeconds;
    const bool same = m_model == model;
    m_model.remainingSeconds = shown;
    return same;
}

void MainWindow::render(const MainViewModel& model) {
    // A sitting second: the countdown and its progress change, nothing else does.
    if (onlyTheSittingCountdownMoved(model)) {
        m_model.remainingSeconds = model.remainingSeconds;
        m_sitting->showCountdown(model);
        keepBreakScreenFor(model);
        return;
    }
    const bool backdropChanged = !m_rendered || model.state != m_model.state ||
                                 model.isCompactMode != m_model.isCompactMode ||
                                 model.preferences.appTheme != m_model.preferences.appTheme;
    const bool screenChanged =
        !m_rendered || model.state != m_model.state ||
        (model.state == Phase::Sitting && model.isCompactMode != m_model.isCompactMode);
    m_model = model;
    const bool sitting = model.state == Phase::Sitting;
    // A break is always drawn in the full layout, also when compact mode is on.
    const bool compactDrawn = sitting && model.isCompactMode;

    m_quit->render(model);
    applyTheme(model, compactDrawn);
    if (!m_rendered || compactDrawn != m_compactDrawn) applyCompactLayout(compactDrawn);
    m_compactDrawn = compactDrawn;
    m_rendered = true;
    applyTimerColor(model);

    if (model.sessionWarningMessage.isEmpty()) {
        ui::setTextIfChanged(m_sessionWarning, QString());
        m_sessionWarning->hide();
    } else {
        ui::setTextIfChanged(m_sessionWarning, model.sessionWarningMessage);
        m_sessionWarning->show();
    }

    if (sitting) {
        renderSitting(model);
    } else {
        renderBreak(model);
    }
    if (m_breakSectionRenderer) m_breakSectionRenderer(model);
    if (m_sectionRenderer) m_sectionRenderer(model);
    keepBreakScreenFor(model);
    updateControlsRevealed();
    if (screenChanged) {
        // The control the user was on has gone with the old screen; Qt's own choice of the next
        // one is arbitrary. The new screen starts at its own control.
        m_focusDefaultPending = true;
        queueFocusCheck();
    }
    if (backdropChanged) update();
}

void MainWindow::applyTheme(const MainViewModel& model, bool compactDrawn) {
    const bool dark = model::isDarkTheme(model.preferences.appTheme);
    // The dark colours never reach the compact timer: it always uses the light styling.
    const bool wasDarkSurface = m_darkSurface;
    m_darkSurface = dark && !compactDrawn;
    bool changed = false;
    const auto flag = [this, &changed](const char* name, bool on) {
        if (property(name).isValid() && property(name).toBool() == on) return;
        setProperty(name, on);
        changed = true;
    };
    flag(kThemeDark, dark);
    flag(kThemeLight, !dark);
    flag(kCompactMode, compactDrawn);
    flag(kDarkSurface, m_darkSurface);
    if (m_darkSurface != wasDarkSurface) {
        // A new sheet styles the window and every child already styled anew, flags and all.
        setStyleSheet(theme::mainWindowStyleSheet(m_darkSurface));
    } else if (changed) {
        ui::repolish(this, true);
    }
    m_sitting->applyTheme(dark, m_darkSurface);
    if (m_break) m_break->setDarkSurface(m_darkSurface);
}

void MainWindow::applyTimerColor(const MainViewModel& model) {
    // The compact colour stays in force during a break taken from compact mode.
    const std::string& stored = model.isCompactMode ? model.preferences.compactTimerTextColor
                                                    : model.preferences.timerTextColor;
    const QString color = theme::displayTimerColor(
        model::isHexColor(stored) ? QString::fromStdString(stored) : theme::fallbackTimerColor(),
        m_darkSurface);
    if (color == m_timerColor) return;
    m_timerColor = color;
    const QString sheet = QStringLiteral("color: %1;").arg(color);
    m_sitting->setTimerStyleSheet(sheet);
    if (m_break) m_break->setTimerStyleSheet(sheet);
}

void MainWindow::renderSitting(const MainViewModel& model) {
    if (m_break) {
        m_break->hide();
        m_break->render(model);
    }
    m_sitting->show();
    m_sitting->render(model);
}

void MainWindow::renderBreak(const MainViewModel& model) {
    if (isHoldingToQuit()) cancelHoldToQuit();
    BreakScreen* screen = breakScreen();
    m_sitting->hide();
    screen->show();
    m_sitting->render(model);
    screen->render(model);
}

// ---- compact controls ------------------------------------------------------------------------

void MainWindow::applyCompactLayout(bool compact) {
    m_warningBar->setVisible(!compact);
    m_sitting->applyLayout(compact);
    // Focus left on a control that the compact layout hides would otherwise move on to the
    // next visible one, an icon button, and reveal the controls for good.
    if (compact) setFocus(Qt::OtherFocusReason);
}

void MainWindow::updateControlsRevealed() {
    // Focus counts only when it sits on a control of the compact surface: the window itself
    // holding focus (as it does whenever it is active) does not reveal anything.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInside =
        focus && focus != this && m_sitting->isAncestorOf(focus) && focus->isVisible();
    const bool revealed = m_compactDrawn && (m_pointerInside || focusInside);
    if (revealed == m_controlsRevealed && m_rendered) return;
    m_controlsRevealed = revealed;
    m_sitting->setCompactControlsRevealed(revealed);
}

// ---- keyboard focus --------------------------------------------------------------------------

QWidget* MainWindow::defaultFocusControl() const {
    if (m_model.state == Phase::Break) return m_break ? m_break->defaultFocusControl() : nullptr;
    // The compact timer takes no control's focus, so its controls stay out of sight until the
    // pointer or Tab asks for them.
    if (m_compactDrawn) return nullptr;
    return m_sitting->defaultFocusControl();
}

void MainWindow::queueFocusCheck() {
    if (m_focusCheckQueued) return;
    m_focusCheckQueued = true;
    // Once the new screen is laid out and shown.
    QTimer::singleShot(0, this, [this]() { ensureKeyboardFocus(); });
}

void MainWindow::ensureKeyboardFocus() {
    m_focusCheckQueued = false;
    // An open dialog (the quit question, the quick setup) keeps the focus inside itself.
    if (isQuitConfirmationOpen() || ui::hasClassFlag(this, "dialog-open")) return;
    QWidget* current = focusWidget();
    const bool usable = current && current != this && current->isVisible() &&
                        current->isEnabled() && (current->focusPolicy() & Qt::TabFocus);
    const bool moveToDefault = m_focusDefaultPending || !usable;
    m_focusDefaultPending = false;
    if (moveToDefault) {
        if (QWidget* target = defaultFocusControl()) {
            target->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    } else if (isActiveWindow() && !current->hasFocus()) {
        current->setFocus(Qt::OtherFocusReason);
    }
}

// ---- quit ------------------------------------------------------------------------------------

bool MainWindow::isHoldingToQuit() const {
    return m_quit->isHolding();
}

bool MainWindow::isQuitConfirmationOpen() const {
    return m_quit->isConfirmationOpen();
}

const ui::ConfirmDialogElements& MainWindow::quitConfirmElements() const {
    return m_quit->confirmElements();
}

void MainWindow::askQuitConfirmation(std::function<void(bool)> done) {
    m_quit->askConfirmation(std::move(done));
}

void MainWindow::declineQuitConfirmation() {
    m_quit->declineConfirmation();
}

void MainWindow::cancelHoldToQuit() {
    m_quit->cancelHold();
}

void MainWindow::setQuitEnabled(bool enabled) {
    m_quit->setQuitEnabled(enabled);
}

// ---- events ----------------------------------------------------------------------------------

bool MainWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::Show:
            // Also after the native window was made anew (its frame changed): the keyboard
            // must find a control again.
            queueFocusCheck();
            break;
        case QEvent::Enter:
            m_pointerInside = true;
            updateControlsRevealed();
            break;
        case QEvent::Leave:
            m_pointerInside = false;
            updateControlsRevealed();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_compactDrawn) {
        // The page itself is transparent; a light card carries the timer. The countdown's
        // repaint every second lies inside the card, clear of its rounded corners and border:
        // there a plain fill gives the same pixels as drawing the whole card.
        const QRect dirty = event->region().boundingRect();
        const int corner = 18;
        if (rect().adjusted(3, corner, -3, -corner).contains(dirty) ||
            rect().adjusted(corner, 3, -corner, -3).contains(dirty)) {
            painter.fillRect(dirty, theme::compactCardFill());
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(theme::compactCardBorder(), 1));
        painter.setBrush(theme::compactCardFill());
        painter.drawRoundedRect(card, 16, 16);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::Backdrop backdrop = m_model.state == Phase::Break
                                         ? theme::breakBackdrop(m_darkSurface)
                                         : theme::sittingBackdrop(m_darkSurface);
    if (backdrop.top == backdrop.bottom) {
        painter.fillRect(rect(), backdrop.top);
        return;
    }
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, backdrop.top);
    gradient.setColorAt(1, backdrop.bottom);
    painter.fillRect(rect(), gradient);
}

}  // namespace quorvel::main_window
