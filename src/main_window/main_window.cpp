#include "main_window/main_window.h"

#include "main_window/compact_icon_button.h"
#include "main_window/main_window_parts.h"
#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/keyboard_activation.h"
#include "ui_common/widget_kit.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

using namespace detail;

QLabel* detail::makeLogo(QWidget* parent, const char* id, const QString& resource) {
    QLabel* logo = ui::makeLabel(parent, id);
    QPixmap pixmap(resource);
    if (!pixmap.isNull()) {
        const qreal ratio = std::max<qreal>(1.0, parent->devicePixelRatioF());
        QPixmap scaled = pixmap.scaledToHeight(static_cast<int>(std::lround(kLogoHeight * ratio)),
                                               Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        logo->setPixmap(scaled);
    } else {
        logo->setText(QStringLiteral("Quorvel"));
        QFont font = logo->font();
        font.setPixelSize(24);
        font.setBold(true);
        logo->setFont(font);
    }
    logo->setFixedHeight(kLogoHeight + 4);
    return logo;
}

// ---- view model ------------------------------------------------------------------------------

// ---- construction ----------------------------------------------------------------------------

MainWindow::MainWindow(host::Scheduler& scheduler, const host::Clock& clock,
                       MainWindowActions actions, QWidget* parent)
    : QWidget(parent),
      m_scheduler(scheduler),
      m_clock(clock),
      m_actions(std::move(actions)),
      m_hold(scheduler, clock,
             {.showText =
                  [this](const QString& text) {
                      if (m_stopButton) ui::setTextIfChanged(m_stopButton, text);
                  },
              .setHolding =
                  [this](bool holding) {
                      if (m_stopButton) ui::setClassFlag(m_stopButton, "is-holding", holding);
                  },
              .completed =
                  [this](const QString& source) {
                      if (m_actions.requestQuit) m_actions.requestQuit(source);
                  }}) {
    setObjectName(QStringLiteral("main-root"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setFont(theme::baseFont());
    setStyleSheet(theme::mainWindowStyleSheet());
    buildPage();
    buildQuitConfirmation();

    // Ahead of every other handler: strict keys, the context menu, dragging and the hold on
    // Quit are decided here for every widget of this window.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { updateControlsRevealed(); });

    render(MainViewModel{});
    // The first thing a keyboard user reaches is the primary action.
    m_startButton->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
    // Children are destroyed after this body; focus moving meanwhile must not reach a
    // half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
}

void MainWindow::buildPage() {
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

    contentLayout->addWidget(buildSittingScreen(), 1);
    contentLayout->addWidget(buildBreakScreen(), 1);
}

// ---- redraw ----------------------------------------------------------------------------------

void MainWindow::setViewModelDecorator(ViewModelDecorator decorator) {
    m_decorator = std::move(decorator);
}

void MainWindow::setSectionRenderer(SectionRenderer renderer) {
    m_sectionRenderer = std::move(renderer);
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
        showSittingCountdown(model);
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

    m_statsButton->setVisible(model.statsEnabled);
    m_statsButton->setEnabled(model.statsEnabled);

    if (sitting) {
        renderSitting(model);
    } else {
        renderBreak(model);
    }
    if (m_sectionRenderer) m_sectionRenderer(model);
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
    if (changed) ui::repolish(this, true);
    for (QWidget* strip : {m_sittingProgress, m_breakProgress}) {
        if (strip) static_cast<ui::ProgressStrip*>(strip)->setDark(m_darkSurface);
    }

    m_logoDark->setHidden(dark);
    m_logoWhite->setHidden(!dark);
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
    for (QLabel* timer : {m_sittingTimer, m_breakTimer, m_breakEnforcedTimer}) {
        timer->setStyleSheet(sheet);
    }
}

// ---- compact controls ------------------------------------------------------------------------

// ---- keyboard focus --------------------------------------------------------------------------

// ---- quit ------------------------------------------------------------------------------------

// ---- events ----------------------------------------------------------------------------------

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
