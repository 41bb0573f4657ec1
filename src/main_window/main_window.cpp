#include "main_window/main_window.h"

#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/keyboard_activation.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QCheckBox>
#include <QPainter>
#include <QTimer>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

namespace {

constexpr const char kPointerHoldSource[] = "stop-button-hold-pointer";
constexpr const char kKeyboardHoldSource[] = "stop-button-hold-keyboard";

constexpr const char kThemeDark[] = "theme-dark";
constexpr const char kThemeLight[] = "theme-light";
constexpr const char kCompactMode[] = "compact-mode";
constexpr const char kDarkSurface[] = "dark-surface";
constexpr const char kNoDrag[] = "data-no-drag";

// Compact layout.
constexpr int kCompactIconMargin = 8;
constexpr int kCompactIconSize = 28;
constexpr int kCompactStartTop = 45;
constexpr int kCompactStartRight = 10;
constexpr int kCompactStartSize = 26;
constexpr int kCompactReminderMinHeight = 24;

// Full layout.
constexpr int kSittingTimerPx = 46;
constexpr int kBreakTimerMaxPx = 64;
constexpr int kBreakTimerMinPx = 28;
constexpr int kLogoHeight = 34;
constexpr int kTwoColumnBreakWidth = 1100;
constexpr int kBreakContentMaxWidth = 1180;
// Space between the sitting screen's heading and its timer card.
constexpr int kHeadlineGap = 24;
// The break content starts at this fraction of the screen's height (1/n) from the top.
constexpr int kBreakAnchorDivisor = 10;
constexpr int kBreakOuterMargin = 36;

QString quitText() {
    return QStringLiteral("Quit");
}

int scaledFontPx(double factor) {
    return static_cast<int>(std::lround(theme::kBaseFontPx * factor));
}

QLabel* makeLabel(QWidget* parent, const char* id, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(QString::fromLatin1(id));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A slim bar showing how much of the running interval is left.
class ProgressStrip final : public QWidget {
public:
    explicit ProgressStrip(QWidget* parent) : QWidget(parent) {
        setFixedHeight(6);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setFraction(double fraction) {
        fraction = std::clamp(fraction, 0.0, 1.0);
        if (std::abs(fraction - m_fraction) < 1e-4) return;
        m_fraction = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect());
        const qreal radius = track.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe2, 0xe8, 0xf0));
        painter.drawRoundedRect(track, radius, radius);
        if (m_fraction <= 0) return;
        QRectF filled = track;
        filled.setWidth(std::max(track.height(), track.width() * m_fraction));
        QLinearGradient gradient(filled.topLeft(), filled.topRight());
        gradient.setColorAt(0, theme::accent());
        gradient.setColorAt(1, theme::accentDeep());
        painter.setBrush(gradient);
        painter.drawRoundedRect(filled, radius, radius);
    }

private:
    double m_fraction = 1.0;
};

// The small square buttons of the compact timer. Their texts stay the buttons' names for
// assistive technology; on screen they are an icon, drawn only while revealed (pointer over
// the window or focus inside it). Unrevealed they also let the pointer through, so a press
// there moves the window like any other spot of the compact surface.
class CompactIconButton final : public QPushButton {
public:
    enum class Glyph { Clock, Expand, Play };

    CompactIconButton(const QString& text, Glyph glyph, int size, QWidget* parent)
        : QPushButton(text, parent), m_glyph(glyph) {
        setFixedSize(size, size);
        setCursor(Qt::ArrowCursor);
        setRevealed(false);
    }

    void setRevealed(bool revealed) {
        m_revealed = revealed;
        setAttribute(Qt::WA_TransparentForMouseEvents, !revealed);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_revealed) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool hot = underMouse() || isDown();
        painter.setBrush(hot ? QColor(0xf0, 0xfd, 0xfa) : QColor(255, 255, 255, 245));
        painter.setPen(hasFocus() ? QPen(theme::accent(), 2) : QPen(QColor(0xcb, 0xd5, 0xe1), 1));
        painter.drawRoundedRect(box, 8, 8);

        const QColor ink = isEnabled() ? theme::accentDeep() : QColor(0x94, 0xa3, 0xb8);
        const qreal s = width();
        const auto at = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
        QPen pen(ink, std::max(1.6, s / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (m_glyph) {
            case Glyph::Clock:
                painter.drawEllipse(at(0.5, 0.5), s * 0.28, s * 0.28);
                painter.drawLine(at(0.5, 0.5), at(0.5, 0.33));
                painter.drawLine(at(0.5, 0.5), at(0.63, 0.57));
                break;
            case Glyph::Expand:
                painter.drawLine(at(0.32, 0.68), at(0.68, 0.32));
                painter.drawPolyline(QPolygonF({at(0.42, 0.32), at(0.68, 0.32), at(0.68, 0.58)}));
                break;
            case Glyph::Play: {
                painter.setPen(Qt::NoPen);
                painter.setBrush(ink);
                painter.drawPolygon(QPolygonF({at(0.38, 0.28), at(0.38, 0.72), at(0.74, 0.5)}));
                break;
            }
        }
    }

private:
    Glyph m_glyph;
    bool m_revealed = false;
};

// The brand logo for one theme; the product name in text when the image is not available.
QLabel* makeLogo(QWidget* parent, const char* id, const QString& resource) {
    QLabel* logo = makeLabel(parent, id);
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

// A label that heads a screen or section; the role replaces the label's own accessible
// interface, so the name is given explicitly.
void markHeading(QLabel* label) {
    ui::setAccessibleRole(label, QAccessible::Heading);
    label->setAccessibleName(label->text());
}

// Announces a changed text to screen readers without taking focus.
void announcePolitely(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void setButtonText(QPushButton* button, const QString& text) {
    if (button->text() != text) button->setText(text);
}

void setLabelText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

bool isActivationKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

// ---- view model ------------------------------------------------------------------------------

MainViewModel MainViewModel::fromEngine(const SessionEngine& engine) {
    MainViewModel model;
    model.state = engine.phase();
    model.remainingSeconds = engine.remainingSeconds();
    model.breakDurationSeconds = engine.breakDurationSeconds();
    model.preferences = engine.preferences();
    model.hasStartedDay = engine.hasStartedDay();
    model.isCompactMode = engine.isCompactMode();
    model.statsEnabled = true;
    model.manualBreakStartAvailable = engine.isManualBreakAvailable();
    model.enforcedBreakRemainingSeconds = engine.enforcedBreakRemainingSeconds();
    model.sessionWarningMessage = engine.sessionWarningText();
    model.upcomingBreakReminderMessage = engine.upcomingBreakReminderMessage();
    model.breakMotivationMessage = engine.motivationMessage();
    model.breakMotivationAttribution = engine.motivationAttribution();
    model.isQuitting = engine.isQuitting();
    return model;
}

QString formatMinutesSeconds(std::int64_t seconds) {
    const std::int64_t s = std::max<std::int64_t>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(static_cast<qlonglong>(s / 60), 2, 10, QLatin1Char('0'))
        .arg(static_cast<qlonglong>(s % 60), 2, 10, QLatin1Char('0'));
}

QString startDayLabel(double sittingIntervalMinutes) {
    QString duration;
    if (sittingIntervalMinutes == 1.0) {
        duration = QStringLiteral("1 minute");
    } else {
        const double whole = std::round(sittingIntervalMinutes);
        const QString number = std::abs(sittingIntervalMinutes - whole) < 1e-9
                                   ? QString::number(static_cast<qlonglong>(whole))
                                   : QString::number(sittingIntervalMinutes);
        duration = number + QStringLiteral(" minutes");
    }
    return QStringLiteral("Start day (") + duration + QLatin1Char(')');
}

// ---- construction ----------------------------------------------------------------------------

MainWindow::MainWindow(host::Scheduler& scheduler, const host::Clock& clock,
                       MainWindowActions actions, QWidget* parent)
    : QWidget(parent), m_scheduler(scheduler), m_clock(clock), m_actions(std::move(actions)) {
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
    cancelTimer(m_holdRefreshTimer);
    cancelTimer(m_holdDoneTimer);
    cancelTimer(m_holdReleaseTimer);
}

QPushButton* MainWindow::makeButton(QWidget* parent, const char* id, const QString& text,
                                    const char* styleClass) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    button->setCursor(Qt::PointingHandCursor);
    if (styleClass) button->setProperty(styleClass, true);
    return button;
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
    m_sessionWarning = makeLabel(m_warningBar, "session-warning");
    m_sessionWarning->setWordWrap(true);
    m_sessionWarning->setAlignment(Qt::AlignCenter);
    m_sessionWarning->hide();
    warningLayout->addWidget(m_sessionWarning);
    contentLayout->addWidget(m_warningBar);

    contentLayout->addWidget(buildSittingScreen(), 1);
    contentLayout->addWidget(buildBreakScreen(), 1);
}

QWidget* MainWindow::buildSittingScreen() {
    m_sittingScreen = new QWidget(m_content);
    m_sittingScreen->setObjectName(QStringLiteral("sitting-screen"));
    m_sittingLayout = new QVBoxLayout(m_sittingScreen);
    m_sittingLayout->setSpacing(0);

    // Top bar: logo on the left, window buttons on the right.
    m_topBar = new QWidget(m_sittingScreen);
    m_topBar->setObjectName(QStringLiteral("sitting-top-bar"));
    auto* topLayout = new QHBoxLayout(m_topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(8);
    m_logoDark = makeLogo(m_topBar, "logo-dark", QStringLiteral(":/images/QuorvelLogoDark.png"));
    m_logoDark->setAccessibleName(QStringLiteral("Quorvel logo"));
    // The white logo is decorative: it has no name of its own.
    m_logoWhite = makeLogo(m_topBar, "logo-white", QStringLiteral(":/images/QuorvelLogoWhite.png"));
    m_logoWhite->setAccessibleName(QString());
    topLayout->addWidget(m_logoDark);
    topLayout->addWidget(m_logoWhite);
    topLayout->addStretch(1);
    m_statsButton = makeButton(m_topBar, "open-stats-btn", QStringLiteral("Stats"), "btn-ghost");
    m_statsButton->setAccessibleName(QStringLiteral("Open stats"));
    m_statsButton->setToolTip(QStringLiteral("Stats"));
    m_settingsButton =
        makeButton(m_topBar, "open-settings-btn", QString(QChar(0x2699)), "btn-ghost");
    m_settingsButton->setAccessibleName(QStringLiteral("Open settings"));
    m_settingsButton->setToolTip(QStringLiteral("Settings"));
    m_compactButton =
        makeButton(m_topBar, "compact-btn", QStringLiteral("Compact mode"), "btn-ghost");
    m_compactButton->setAccessibleName(QStringLiteral("Enable compact mode"));
    m_compactButton->setToolTip(QStringLiteral("Compact mode"));
    topLayout->addWidget(m_statsButton);
    topLayout->addWidget(m_settingsButton);
    topLayout->addWidget(m_compactButton);
    m_sittingLayout->addWidget(m_topBar);

    m_sittingLayout->addStretch(1);

    m_sittingHeadline = makeLabel(m_sittingScreen, "sitting-headline",
                                  QStringLiteral("Stay focused. Move on rhythm."));
    m_sittingHeadline->setAlignment(Qt::AlignCenter);
    markHeading(m_sittingHeadline);
    m_sittingLayout->addWidget(m_sittingHeadline);
    m_headlineGap = new QSpacerItem(0, kHeadlineGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_sittingLayout->addSpacerItem(m_headlineGap);

    // The timer card: the countdown, how much of the interval is left, the reminder.
    m_timerCard = new QFrame(m_sittingScreen);
    m_timerCard->setObjectName(QStringLiteral("sitting-timer-card"));
    m_timerCardLayout = new QVBoxLayout(m_timerCard);
    m_sittingTimer = makeLabel(m_timerCard, "sitting-timer");
    m_sittingTimer->setAlignment(Qt::AlignCenter);
    m_sittingProgress = new ProgressStrip(m_timerCard);
    m_sittingProgress->setObjectName(QStringLiteral("sitting-progress"));
    m_reminder = makeLabel(m_timerCard, "upcoming-break-reminder");
    m_reminder->setAlignment(Qt::AlignCenter);
    m_reminder->setWordWrap(true);
    m_reminder->hide();
    m_timerCardLayout->addWidget(m_sittingTimer);
    m_timerCardLayout->addWidget(m_sittingProgress);
    m_timerCardLayout->addWidget(m_reminder);
    m_sittingLayout->addWidget(m_timerCard);

    // Main actions.
    m_mainActions = new QWidget(m_sittingScreen);
    m_mainActions->setObjectName(QStringLiteral("main-actions"));
    ui::setAccessibleRole(m_mainActions, QAccessible::Grouping);
    m_mainActions->setAccessibleName(QStringLiteral("Main actions"));
    auto* actionsLayout = new QHBoxLayout(m_mainActions);
    actionsLayout->setContentsMargins(0, 26, 0, 0);
    actionsLayout->setSpacing(12);
    m_startButton =
        makeButton(m_mainActions, "start-btn", QStringLiteral("Start day"), "btn-primary");
    m_startBreakNowButton = makeButton(m_mainActions, "start-break-now-btn",
                                       QStringLiteral("Start break now"), "btn-secondary");
    m_startBreakNowButton->setAccessibleName(QStringLiteral("Start break now"));
    m_startBreakNowButton->setToolTip(QStringLiteral("Start break now"));
    m_stopButton = makeButton(m_mainActions, "stop-btn", quitText(), "btn-danger");
    // Enter on Quit is a hold, not a press.
    m_stopButton->setProperty(ui::KeyboardActivation::kOwnEnterKey, true);
    m_stopButton->setAccessibleName(QStringLiteral("Quit (hold for 2 seconds to confirm)"));
    m_stopButton->setToolTip(QStringLiteral("Hold for 2 seconds to confirm."));
    // The hold countdown changes the text; the width stays that of the longest text.
    m_stopButton->setMinimumWidth(
        m_stopButton->fontMetrics().horizontalAdvance(QStringLiteral("Hold to quit 0.0s")) + 48);
    actionsLayout->addStretch(1);
    actionsLayout->addWidget(m_startButton);
    actionsLayout->addWidget(m_startBreakNowButton);
    actionsLayout->addWidget(m_stopButton);
    actionsLayout->addStretch(1);
    m_sittingLayout->addWidget(m_mainActions);

    m_sittingLayout->addStretch(1);

    // Footer.
    m_footer = new QWidget(m_sittingScreen);
    m_footer->setObjectName(QStringLiteral("legal-and-information"));
    ui::setAccessibleRole(m_footer, QAccessible::Grouping);
    m_footer->setAccessibleName(QStringLiteral("Legal and information"));
    auto* footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(2);
    footerLayout->addStretch(1);
    struct FooterLink {
        const char* id;
        const char* text;
        const char* section;
    };
    static constexpr FooterLink kLinks[] = {
        {"open-about-link", "About", "about"},       {"open-privacy-link", "Privacy", "privacy"},
        {"open-data-link", "Data", "data"},          {"open-terms-link", "Terms", "terms"},
        {"open-contact-link", "Contact", "contact"},
    };
    bool first = true;
    for (const FooterLink& link : kLinks) {
        if (!first) {
            QLabel* dot = makeLabel(m_footer, nullptr, QString(QChar(0x00b7)));
            dot->setProperty("footer-dot", true);
            footerLayout->addWidget(dot);
        }
        first = false;
        QPushButton* button =
            makeButton(m_footer, link.id, QString::fromLatin1(link.text), "btn-link");
        const QString section = QString::fromLatin1(link.section);
        connect(button, &QPushButton::clicked, this, [this, section] {
            if (m_actions.openLegal) m_actions.openLegal(section);
        });
        footerLayout->addWidget(button);
    }
    footerLayout->addStretch(1);
    m_sittingLayout->addWidget(m_footer);

    // The compact timer's icon buttons float over the screen at fixed places.
    m_compactBreakButton =
        new CompactIconButton(QStringLiteral("Start break now"), CompactIconButton::Glyph::Clock,
                              kCompactIconSize, m_sittingScreen);
    m_compactBreakButton->setObjectName(QStringLiteral("compact-break-btn"));
    m_compactBreakButton->setAccessibleName(QStringLiteral("Start break now"));
    m_compactBreakButton->setToolTip(QStringLiteral("Start break now"));
    m_expandButton =
        new CompactIconButton(QStringLiteral("Expand"), CompactIconButton::Glyph::Expand,
                              kCompactIconSize, m_sittingScreen);
    m_expandButton->setObjectName(QStringLiteral("expand-btn"));
    m_compactStartButton =
        new CompactIconButton(QStringLiteral("Start"), CompactIconButton::Glyph::Play,
                              kCompactStartSize, m_sittingScreen);
    m_compactStartButton->setObjectName(QStringLiteral("compact-start-btn"));
    m_compactStartButton->setAccessibleName(QStringLiteral("Start day"));
    m_compactStartButton->setToolTip(QStringLiteral("Start day"));

    // Actions.
    const auto startDay = [this] {
        if (m_actions.startDay) m_actions.startDay();
    };
    const auto startBreakNow = [this] {
        const bool available = m_actions.isManualBreakAvailable ? m_actions.isManualBreakAvailable()
                                                                : m_model.manualBreakStartAvailable;
        if (available && m_actions.startBreakNow) m_actions.startBreakNow();
    };
    connect(m_startButton, &QPushButton::clicked, this, startDay);
    connect(m_compactStartButton, &QPushButton::clicked, this, startDay);
    connect(m_startBreakNowButton, &QPushButton::clicked, this, startBreakNow);
    connect(m_compactBreakButton, &QPushButton::clicked, this, startBreakNow);
    connect(m_statsButton, &QPushButton::clicked, this, [this] {
        if (m_actions.openStats) m_actions.openStats();
    });
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        if (m_actions.openSettings) m_actions.openSettings();
    });
    connect(m_compactButton, &QPushButton::clicked, this, [this] {
        if (m_actions.enterCompactMode) m_actions.enterCompactMode();
    });
    connect(m_expandButton, &QPushButton::clicked, this, [this] {
        if (m_actions.leaveCompactMode) m_actions.leaveCompactMode();
    });
    // Quit has no click action: only a completed hold asks to quit (see eventFilter).

    return m_sittingScreen;
}

QWidget* MainWindow::buildBreakScreen() {
    m_breakScreen = new QWidget(m_content);
    m_breakScreen->setObjectName(QStringLiteral("break-screen"));
    m_breakScreen->hide();
    auto* screenLayout = new QVBoxLayout(m_breakScreen);
    screenLayout->setContentsMargins(0, 0, 0, 0);

    // The break content scrolls when the routine card makes it taller than the screen.
    m_breakScroll = new QScrollArea(m_breakScreen);
    m_breakScroll->setObjectName(QStringLiteral("break-scroll"));
    m_breakScroll->setFrameShape(QFrame::NoFrame);
    m_breakScroll->setWidgetResizable(true);
    m_breakScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_breakScroll->viewport()->setAutoFillBackground(false);
    screenLayout->addWidget(m_breakScroll);

    auto* scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("break-content"));
    auto* outer = new QVBoxLayout(scrollContent);
    outer->setContentsMargins(40, kBreakOuterMargin, 40, kBreakOuterMargin);
    // The content hangs from a fixed point worked out from the screen alone, so a routine card
    // that grows or shrinks moves nothing else (anchorBreakContent).
    m_breakTopSpace = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    outer->addSpacerItem(m_breakTopSpace);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* columnsHost = new QWidget(scrollContent);
    columnsHost->setMaximumWidth(kBreakContentMaxWidth);
    columnsHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(columnsHost, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    m_breakScroll->setWidget(scrollContent);
    // The page paints the break backdrop; the scroll area must not cover it.
    scrollContent->setAutoFillBackground(false);

    m_breakColumns = new QBoxLayout(QBoxLayout::TopToBottom, columnsHost);
    m_breakColumns->setContentsMargins(0, 0, 0, 0);
    m_breakColumns->setSpacing(28);

    // Left column: what the break is, the countdown, the quote and the way back to work.
    auto* lead = new QWidget(columnsHost);
    lead->setObjectName(QStringLiteral("break-lead"));
    auto* leadLayout = new QVBoxLayout(lead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    leadLayout->setSpacing(14);
    QLabel* tag = makeLabel(lead, "break-tag", QStringLiteral("Break Interval"));
    leadLayout->addWidget(tag, 0, Qt::AlignLeft);
    QLabel* headline = makeLabel(lead, "break-headline", QStringLiteral("Time to stand up."));
    headline->setWordWrap(true);
    markHeading(headline);
    leadLayout->addWidget(headline);
    QLabel* intro =
        makeLabel(lead, "break-intro",
                  QStringLiteral("You've been sitting for a while. Take a short break and move."));
    intro->setWordWrap(true);
    leadLayout->addWidget(intro);
    leadLayout->addSpacing(8);

    auto* timerCard = new QFrame(lead);
    m_breakTimerCard = timerCard;
    timerCard->setObjectName(QStringLiteral("break-timer-card"));
    auto* timerLayout = new QVBoxLayout(timerCard);
    timerLayout->setContentsMargins(32, 26, 32, 26);
    timerLayout->setSpacing(14);
    m_breakTimer = makeLabel(timerCard, "break-timer");
    m_breakTimer->setAlignment(Qt::AlignCenter);
    // The countdown is as large as the card allows (see fitBreakTimer); it never widens the
    // column itself.
    // Its height is that of the largest size, so the card keeps its height at every width.
    m_breakTimer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    {
        QFont largest = font();
        largest.setBold(true);
        largest.setPixelSize(kBreakTimerMaxPx);
        m_breakTimer->setFixedHeight(QFontMetrics(largest).height());
    }
    fitBreakTimer();
    m_breakProgress = new ProgressStrip(timerCard);
    m_breakProgress->setObjectName(QStringLiteral("break-progress"));
    m_breakEnforcedTimer = makeLabel(timerCard, "break-enforced-timer");
    m_breakEnforcedTimer->setAlignment(Qt::AlignCenter);
    timerLayout->addWidget(m_breakTimer);
    timerLayout->addWidget(m_breakProgress);
    timerLayout->addWidget(m_breakEnforcedTimer);
    leadLayout->addWidget(timerCard);
    leadLayout->addSpacing(6);

    m_motivationMessage = makeLabel(lead, "break-motivation-message");
    m_motivationMessage->setWordWrap(true);
    m_motivationMessage->hide();
    m_motivationAttribution = makeLabel(lead, "break-motivation-attribution");
    m_motivationAttribution->setWordWrap(true);
    m_motivationAttribution->hide();
    leadLayout->addWidget(m_motivationMessage);
    leadLayout->addWidget(m_motivationAttribution);
    leadLayout->addSpacing(8);

    m_resumeButton = makeButton(lead, "resume-btn", QStringLiteral("Resume work"), "btn-primary");
    m_resumeButton->setEnabled(false);
    m_resumeButton->setMinimumWidth(260);
    leadLayout->addWidget(m_resumeButton, 0, Qt::AlignLeft);
    connect(m_resumeButton, &QPushButton::clicked, this, [this] {
        if (m_actions.resumeWork) m_actions.resumeWork();
    });
    leadLayout->addStretch(1);
    m_breakColumns->addWidget(lead, 3, Qt::AlignTop);

    // Right column: the guided routines, filled by the routine player and the voice guidance.
    auto* section = new QFrame(columnsHost);
    section->setObjectName(QStringLiteral("break-routines"));
    ui::setAccessibleRole(section, QAccessible::Section);
    section->setAccessibleName(QStringLiteral("Guided routines"));
    section->setMinimumWidth(360);
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(24, 22, 24, 22);
    sectionLayout->setSpacing(14);
    QLabel* sectionTitle =
        makeLabel(section, "break-routines-title", QStringLiteral("Guided routines"));
    markHeading(sectionTitle);
    sectionLayout->addWidget(sectionTitle);

    auto* chooser = new QHBoxLayout;
    chooser->setSpacing(8);
    m_routines.section = section;
    m_routines.eyesButton =
        makeButton(section, "routine-eyes-btn", QStringLiteral("Eyes reset"), "btn-chip");
    m_routines.hydrationButton =
        makeButton(section, "routine-hydration-btn", QStringLiteral("Hydration"), "btn-chip");
    m_routines.mobilityButton =
        makeButton(section, "routine-mobility-btn", QStringLiteral("Mobility"), "btn-chip");
    chooser->addWidget(m_routines.eyesButton);
    chooser->addWidget(m_routines.hydrationButton);
    chooser->addWidget(m_routines.mobilityButton);
    chooser->addStretch(1);
    sectionLayout->addLayout(chooser);

    m_routines.status = makeLabel(section, "break-routine-status",
                                  QStringLiteral("Pick one routine to get a guided prompt."));
    m_routines.status->setWordWrap(true);
    sectionLayout->addWidget(m_routines.status);

    m_routines.card = new QFrame(section);
    m_routines.card->setObjectName(QStringLiteral("break-routine-card"));
    auto* cardLayout = new QVBoxLayout(m_routines.card);
    cardLayout->setContentsMargins(18, 16, 18, 16);
    cardLayout->setSpacing(10);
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
    divider->setFixedHeight(1);
    sectionLayout->addWidget(divider);

    auto* voiceRow = new QHBoxLayout;
    voiceRow->setSpacing(12);
    m_routines.readAloudButton = makeButton(section, "read-break-guidance-btn",
                                            QStringLiteral("Read break aloud"), "btn-secondary");
    m_routines.voiceStatus = makeLabel(section, "break-voice-status");
    m_routines.voiceStatus->setWordWrap(true);
    voiceRow->addWidget(m_routines.readAloudButton);
    voiceRow->addWidget(m_routines.voiceStatus, 1);
    sectionLayout->addLayout(voiceRow);
    m_breakColumns->addWidget(section, 2, Qt::AlignTop);

    return m_breakScreen;
}

void MainWindow::buildQuitConfirmation() {
    m_quitDialog = ui::ConfirmDialog::build(this, m_content);
    m_quitDialog.overlay->setObjectName(QStringLiteral("quit-confirm-overlay"));
    if (auto* card = m_quitDialog.overlay->findChild<QFrame*>(QStringLiteral("confirm-box"))) {
        card->setObjectName(QStringLiteral("quit-confirm-dialog"));
        ui::setAccessibleLabelledBy(card, QStringLiteral("quit-confirm-title"));
    }
    m_quitDialog.titleElement->setObjectName(QStringLiteral("quit-confirm-title"));
    m_quitDialog.titleElement->setText(QStringLiteral("Quit Quorvel?"));
    m_quitDialog.messageElement->setObjectName(QStringLiteral("quit-confirm-message"));
    m_quitDialog.messageElement->setText(
        QStringLiteral("Break enforcement will stop until you reopen the app."));
    m_quitDialog.cancelButton->setObjectName(QStringLiteral("quit-confirm-no-btn"));
    m_quitDialog.cancelButton->setText(QStringLiteral("No"));
    m_quitDialog.cancelButton->setProperty("btn-secondary", true);
    m_quitDialog.confirmButton->setObjectName(QStringLiteral("quit-confirm-yes-btn"));
    m_quitDialog.confirmButton->setText(QStringLiteral("Yes, quit"));
    // The typed-confirmation field is never used for quitting; its ids carry the dialog's
    // prefix so they stay unique on the page.
    m_quitDialog.inputFieldElement->setObjectName(QStringLiteral("quit-confirm-input-field"));
    m_quitDialog.inputLabelElement->setObjectName(QStringLiteral("quit-confirm-input-label"));
    m_quitDialog.inputElement->setObjectName(QStringLiteral("quit-confirm-input"));
    m_quitDialog.inputHintElement->setObjectName(QStringLiteral("quit-confirm-input-hint"));
    ui::setAccessibleLabelledBy(m_quitDialog.overlay, QStringLiteral("quit-confirm-title"));
    ui::repolish(m_quitDialog.overlay, true);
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

void MainWindow::render(const MainViewModel& model) {
    const bool backdropChanged = !m_rendered || model.state != m_model.state ||
                                 model.isCompactMode != m_model.isCompactMode ||
                                 model.preferences.appTheme != m_model.preferences.appTheme;
    const bool screenChanged = !m_rendered || model.state != m_model.state ||
                               (model.state == Phase::Sitting &&
                                model.isCompactMode != m_model.isCompactMode);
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
        m_sessionWarning->clear();
        m_sessionWarning->hide();
    } else {
        setLabelText(m_sessionWarning, model.sessionWarningMessage);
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

void MainWindow::applyCompactLayout(bool compact) {
    m_warningBar->setVisible(!compact);
    m_topBar->setVisible(!compact);
    m_sittingHeadline->setVisible(!compact);
    m_headlineGap->changeSize(0, compact ? 0 : kHeadlineGap, QSizePolicy::Minimum,
                              QSizePolicy::Fixed);
    m_sittingLayout->invalidate();
    m_mainActions->setVisible(!compact);
    m_footer->setVisible(!compact);
    m_sittingProgress->setVisible(!compact);

    if (compact) {
        m_sittingLayout->setContentsMargins(12, 6, 12, 8);
        m_timerCardLayout->setContentsMargins(0, 0, 0, 0);
        m_timerCardLayout->setSpacing(6);
    } else {
        m_sittingLayout->setContentsMargins(40, 24, 40, 20);
        m_timerCardLayout->setContentsMargins(32, 30, 32, 30);
        m_timerCardLayout->setSpacing(16);
    }

    QFont timerFont = font();
    timerFont.setBold(true);
    timerFont.setPixelSize(compact ? scaledFontPx(1.16) : kSittingTimerPx);
    m_sittingTimer->setFont(timerFont);

    QFont reminderFont = font();
    reminderFont.setPixelSize(compact ? scaledFontPx(0.74) : 14);
    m_reminder->setFont(reminderFont);
    m_reminder->setMinimumHeight(compact ? kCompactReminderMinHeight : 0);

    // The whole compact surface moves the window; the pointer says so.
    if (compact) {
        m_sittingScreen->setCursor(Qt::OpenHandCursor);
        // Focus left on a control that the compact layout hides would otherwise move on to
        // the next visible one, an icon button, and reveal the controls for good.
        setFocus(Qt::OtherFocusReason);
    } else {
        m_sittingScreen->unsetCursor();
    }
    layoutCompactControls();
}

void MainWindow::renderSitting(const MainViewModel& model) {
    const bool compact = model.isCompactMode;
    m_breakScreen->hide();
    m_sittingScreen->show();

    m_motivationMessage->clear();
    m_motivationMessage->hide();
    m_motivationAttribution->clear();
    m_motivationAttribution->hide();

    const std::int64_t intervalSeconds = model::sittingSeconds(model.preferences);
    if (model.hasStartedDay) {
        setLabelText(m_sittingTimer, QStringLiteral("Next break in ") +
                                         formatMinutesSeconds(model.remainingSeconds));
        static_cast<ProgressStrip*>(m_sittingProgress)
            ->setFraction(intervalSeconds > 0 ? static_cast<double>(model.remainingSeconds) /
                                                    static_cast<double>(intervalSeconds)
                                              : 0.0);
    } else {
        setLabelText(m_sittingTimer,
                     QStringLiteral("Ready: ") + formatMinutesSeconds(intervalSeconds));
        static_cast<ProgressStrip*>(m_sittingProgress)->setFraction(1.0);
    }

    m_compactStartButton->setVisible(compact && !model.hasStartedDay);
    const bool compactBreak = compact && model.manualBreakStartAvailable;
    m_compactBreakButton->setVisible(compactBreak);
    m_compactBreakButton->setEnabled(compactBreak);
    setButtonText(m_compactBreakButton, QStringLiteral("Start break now"));

    setReminderText(model.upcomingBreakReminderMessage);

    if (model.hasStartedDay) {
        m_startButton->setEnabled(false);
        setButtonText(m_startButton, QStringLiteral("Day in progress"));
    } else {
        m_startButton->setEnabled(true);
        setButtonText(m_startButton, startDayLabel(model.preferences.sittingIntervalMinutes));
    }

    m_startBreakNowButton->setVisible(model.manualBreakStartAvailable);
    m_startBreakNowButton->setEnabled(model.manualBreakStartAvailable);
    setButtonText(m_startBreakNowButton, QStringLiteral("Start break now"));

    m_compactButton->setHidden(compact);
    m_expandButton->setVisible(compact);
}

void MainWindow::renderBreak(const MainViewModel& model) {
    if (isHoldingToQuit()) cancelHoldToQuit();
    m_sittingScreen->hide();
    m_breakScreen->show();

    for (QPushButton* button :
         {m_compactStartButton, m_compactBreakButton, m_startBreakNowButton}) {
        button->hide();
        button->setEnabled(false);
    }
    setReminderText(QString());

    const QString& quote = model.breakMotivationMessage;
    setLabelText(m_motivationMessage, quote);
    m_motivationMessage->setHidden(quote.isEmpty());
    const QString& author = model.breakMotivationAttribution;
    if (quote.isEmpty() || author.isEmpty()) {
        m_motivationAttribution->clear();
        m_motivationAttribution->hide();
    } else {
        setLabelText(m_motivationAttribution, QStringLiteral("- ") + author);
        m_motivationAttribution->show();
    }

    setLabelText(m_breakTimer, QStringLiteral("Break remaining: ") +
                                   formatMinutesSeconds(model.remainingSeconds));
    static_cast<ProgressStrip*>(m_breakProgress)
        ->setFraction(model.breakDurationSeconds > 0
                          ? static_cast<double>(model.remainingSeconds) /
                                static_cast<double>(model.breakDurationSeconds)
                          : 0.0);
    setLabelText(m_breakEnforcedTimer,
                 QStringLiteral("Minimum break remaining: ") +
                     formatMinutesSeconds(model.enforcedBreakRemainingSeconds));

    if (model.enforcedBreakRemainingSeconds > 0) {
        m_resumeButton->setEnabled(false);
        setButtonText(m_resumeButton,
                      QStringLiteral("Resuming in ") +
                          formatMinutesSeconds(model.enforcedBreakRemainingSeconds));
    } else if (model.strictRoutineGateRequired && !model.routineAttested) {
        m_resumeButton->setEnabled(false);
        setButtonText(m_resumeButton, QStringLiteral("Complete one routine first"));
    } else {
        m_resumeButton->setEnabled(true);
        setButtonText(m_resumeButton, QStringLiteral("Resume work"));
    }
}

void MainWindow::setReminderText(const QString& text) {
    if (text == m_reminder->text()) {
        m_reminder->setHidden(text.isEmpty());
        return;
    }
    m_reminder->setText(text);
    m_reminder->setHidden(text.isEmpty());
    if (!text.isEmpty()) {
        announcePolitely(m_reminder);
        emit politelyAnnounced(m_reminder, text);
    }
}

// ---- compact controls ------------------------------------------------------------------------

void MainWindow::layoutCompactControls() {
    const int width = m_sittingScreen->width();
    m_compactBreakButton->move(kCompactIconMargin, kCompactIconMargin);
    m_expandButton->move(width - kCompactIconMargin - kCompactIconSize, kCompactIconMargin);
    m_compactStartButton->move(width - kCompactStartRight - kCompactStartSize, kCompactStartTop);
    for (QWidget* button : {m_compactBreakButton, m_expandButton, m_compactStartButton}) {
        button->raise();
    }
}

// ---- keyboard focus --------------------------------------------------------------------------

QWidget* MainWindow::defaultFocusControl() const {
    const auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
    if (m_model.state == Phase::Break) {
        if (usable(m_resumeButton)) return m_resumeButton;
        // Resume is held back: start with the routine, at its first step still to do.
        for (QCheckBox* step : m_routines.card->findChildren<QCheckBox*>()) {
            if (usable(step) && !step->isChecked()) return step;
        }
        for (QPushButton* chip :
             {m_routines.eyesButton, m_routines.hydrationButton, m_routines.mobilityButton}) {
            if (usable(chip)) return chip;
        }
        return nullptr;
    }
    // The compact timer takes no control's focus, so its controls stay out of sight until the
    // pointer or Tab asks for them.
    if (m_compactDrawn) return nullptr;
    if (usable(m_startButton)) return m_startButton;
    if (usable(m_stopButton)) return m_stopButton;
    return nullptr;
}

void MainWindow::queueFocusCheck() {
    if (m_focusCheckQueued) return;
    m_focusCheckQueued = true;
    // Once the new screen is laid out and shown.
    QTimer::singleShot(0, this, [this]() { ensureKeyboardFocus(); });
}

void MainWindow::ensureKeyboardFocus() {
    m_focusCheckQueued = false;
    // The open dialog keeps the focus inside itself.
    if (isQuitConfirmationOpen()) return;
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

void MainWindow::updateControlsRevealed() {
    // Focus counts only when it sits on a control of the compact surface: the window itself
    // holding focus (as it does whenever it is active) does not reveal anything.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInside =
        focus && focus != this && m_sittingScreen->isAncestorOf(focus) && focus->isVisible();
    const bool revealed = m_compactDrawn && (m_pointerInside || focusInside);
    if (revealed == m_controlsRevealed && m_rendered) return;
    m_controlsRevealed = revealed;
    for (QPushButton* button : {m_compactBreakButton, m_expandButton, m_compactStartButton}) {
        static_cast<CompactIconButton*>(button)->setRevealed(revealed);
    }
}

void MainWindow::fitBreakTimer() {
    const int available = m_breakTimerCard ? m_breakTimerCard->contentsRect().width() - 64 : 0;
    QFont probe = font();
    probe.setBold(true);
    probe.setPixelSize(kBreakTimerMaxPx);
    // Sized for the widest text the line shows, so the size does not jump as digits change.
    const int advance =
        QFontMetrics(probe).horizontalAdvance(QStringLiteral("Break remaining: 00:00"));
    int px = kBreakTimerMaxPx;
    if (available > 0 && advance > available) {
        px = std::max(kBreakTimerMinPx, kBreakTimerMaxPx * available / advance);
    }
    if (m_breakTimer->font().pixelSize() == px && m_breakTimer->font().bold()) return;
    probe.setPixelSize(px);
    m_breakTimer->setFont(probe);
}

void MainWindow::updateBreakColumns() {
    const bool wide = m_breakScreen->width() >= kTwoColumnBreakWidth;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_breakColumns->direction() != direction) {
        m_breakColumns->setDirection(direction);
        m_breakColumns->setSpacing(wide ? 48 : 28);
    }
    anchorBreakContent();
}

void MainWindow::anchorBreakContent() {
    // The content starts a tenth of the screen down, whatever the routine card holds, so that
    // switching routines moves nothing and the tallest card still fits a common screen.
    const int top = std::max(0, m_breakScreen->height() / kBreakAnchorDivisor - kBreakOuterMargin);
    if (m_breakTopSpace->sizeHint().height() == top) return;
    m_breakTopSpace->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_breakScroll->widget()->layout()->invalidate();
}

// ---- quit ------------------------------------------------------------------------------------

bool MainWindow::isQuitConfirmationOpen() const {
    return ui::ConfirmDialog::isOpen(m_quitDialog);
}

void MainWindow::askQuitConfirmation(std::function<void(bool)> done) {
    cancelHoldToQuit();
    ui::ConfirmDialogOptions options;
    options.title = QStringLiteral("Quit Quorvel?");
    options.message = QStringLiteral("Break enforcement will stop until you reopen the app.");
    options.cancelLabel = QStringLiteral("No");
    options.confirmLabel = QStringLiteral("Yes, quit");
    ui::ConfirmDialog::open(m_quitDialog, options, [done = std::move(done)](bool confirmed) {
        if (done) done(confirmed);
    });
}

void MainWindow::setQuitEnabled(bool enabled) {
    if (!enabled) cancelHoldToQuit();
    m_stopButton->setEnabled(enabled);
}

void MainWindow::startHoldToQuit(const QString& source) {
    if (isHoldingToQuit() || m_model.isQuitting || isQuitConfirmationOpen() ||
        m_model.state == Phase::Break || !m_stopButton->isEnabled()) {
        return;
    }
    m_holdStartedAtMs = m_clock.nowMs();
    m_holdSource = source;
    ui::setClassFlag(m_stopButton, "is-holding", true);
    refreshHoldLabel();
    m_holdRefreshTimer = m_scheduler.repeating(kHoldRefreshMs, [this] { refreshHoldLabel(); });
    m_holdDoneTimer = m_scheduler.singleShot(kHoldToQuitMs, [this] { completeHoldToQuit(); });
}

void MainWindow::refreshHoldLabel() {
    if (!isHoldingToQuit()) return;
    const qint64 held = m_clock.nowMs() - m_holdStartedAtMs;
    const qint64 remaining = std::max<qint64>(0, kHoldToQuitMs - held);
    setButtonText(m_stopButton,
                  QStringLiteral("Hold to quit ") +
                      QString::number(static_cast<double>(remaining) / 1000.0, 'f', 1) +
                      QLatin1Char('s'));
}

void MainWindow::completeHoldToQuit() {
    if (!isHoldingToQuit()) return;
    m_holdDoneTimer = 0;
    const QString source = m_holdSource;
    cancelHoldToQuit();
    if (m_actions.requestQuit) m_actions.requestQuit(source);
}

void MainWindow::cancelTimer(host::TimerId& id) {
    if (id) m_scheduler.cancel(id);
    id = 0;
}

void MainWindow::cancelHoldToQuit() {
    cancelTimer(m_holdRefreshTimer);
    cancelTimer(m_holdDoneTimer);
    cancelTimer(m_holdReleaseTimer);
    m_holdStartedAtMs = -1;
    m_holdSource.clear();
    setButtonText(m_stopButton, quitText());
    ui::setClassFlag(m_stopButton, "is-holding", false);
}

bool MainWindow::handleStopButtonEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            startHoldToQuit(QString::fromLatin1(kPointerHoldSource));
            return true;  // no press look, no click
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            cancelHoldToQuit();
            return true;
        case QEvent::MouseMove: {
            // While a button is down the pressed widget keeps every pointer move and no Leave
            // arrives, so sliding off the button is seen here.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (isHoldingToQuit() && m_holdSource == QLatin1String(kPointerHoldSource) &&
                !m_stopButton->rect().contains(mouse->position().toPoint())) {
                cancelHoldToQuit();
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!isActivationKey(key->key())) return false;
            // A press right after a release is the key repeating, even when the platform did
            // not mark the pair as a repeat: the hold goes on.
            cancelTimer(m_holdReleaseTimer);
            if (!key->isAutoRepeat()) startHoldToQuit(QString::fromLatin1(kKeyboardHoldSource));
            return true;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!isActivationKey(key->key())) return false;
            if (!key->isAutoRepeat() && isHoldingToQuit() && !m_holdReleaseTimer) {
                // Only a release that no press follows at once ends the hold.
                m_holdReleaseTimer = m_scheduler.singleShot(kHoldReleaseGraceMs, [this] {
                    m_holdReleaseTimer = 0;
                    cancelHoldToQuit();
                });
            }
            return true;
        }
        case QEvent::Leave:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::TouchCancel:
            if (isHoldingToQuit()) cancelHoldToQuit();
            return false;
        default:
            return false;
    }
}

// ---- events ----------------------------------------------------------------------------------

bool MainWindow::isDragSurface(QWidget* target) const {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->property(kNoDrag).toBool()) return false;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
            return false;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A form label (it names a field) or a text with links.
            if (label->buddy() || label->openExternalLinks() ||
                label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive)) {
                return false;
            }
        }
        if (w == m_sittingScreen) return true;
    }
    return false;
}

bool MainWindow::handleWindowEvent(QWidget* target, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // A key that strict mode swallows must not trigger a shortcut either; it is
            // counted here and its key press is swallowed without asking again.
            auto* key = static_cast<QKeyEvent*>(event);
            if (m_actions.strictKey &&
                m_actions.strictKey(key->key(), key->modifiers(), key->isAutoRepeat())) {
                m_swallowedKey = key->key();
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (m_swallowedKey != 0 && key->key() == m_swallowedKey) {
                m_swallowedKey = 0;
                return true;
            }
            m_swallowedKey = 0;
            if (m_actions.strictKey &&
                m_actions.strictKey(key->key(), key->modifiers(), key->isAutoRepeat())) {
                return true;
            }
            break;
        }
        case QEvent::ContextMenu:
            if (m_actions.contextMenuRequest && m_actions.contextMenuRequest()) return true;
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !m_compactDrawn ||
                m_model.state != Phase::Sitting) {
                break;
            }
            // A press that a widget ignores travels up to its parents; the decision is taken
            // for the widget actually under the pointer, so it is the same at every step.
            const QPoint at = target->mapTo(this, mouse->position().toPoint());
            QWidget* under = childAt(at);
            if (isDragSurface(under ? under : this)) {
                if (m_actions.startDrag) m_actions.startDrag();
                return true;
            }
            break;
        }
        default:
            break;
    }
    if (target == m_stopButton) return handleStopButtonEvent(event);
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target == m_sittingScreen && event->type() == QEvent::Resize) {
        layoutCompactControls();
        return false;
    }
    if (target == m_breakScreen && event->type() == QEvent::Resize) {
        updateBreakColumns();
        return false;
    }
    if (target == m_breakTimerCard && event->type() == QEvent::Resize) {
        fitBreakTimer();
        return false;
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Leave:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::TouchCancel:
            break;
        default:
            return false;
    }
    if (target != this && !isAncestorOf(target)) return false;
    return handleWindowEvent(target, event);
}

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

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_compactDrawn) {
        // The page itself is transparent; a light card carries the timer.
        const QRectF card = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(theme::compactCardBorder(), 1));
        painter.setBrush(theme::compactCardFill());
        painter.drawRoundedRect(card, 16, 16);
        return;
    }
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
