// The sitting screen: the full layout with its top bar, timer card, actions and footer, and the
// compact timer it shrinks to.
#include "main_window/main_window.h"

#include "main_window/compact_icon_button.h"
#include "main_window/main_window_parts.h"
#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/countdown_label.h"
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
    m_statsButton =
        ui::makeButton(m_topBar, "open-stats-btn", QStringLiteral("Stats"), "btn-ghost");
    m_statsButton->setAccessibleName(QStringLiteral("Open stats"));
    m_statsButton->setToolTip(QStringLiteral("Stats"));
    m_settingsButton =
        ui::makeButton(m_topBar, "open-settings-btn", QString(QChar(0x2699)), "btn-ghost");
    m_settingsButton->setAccessibleName(QStringLiteral("Open settings"));
    m_settingsButton->setToolTip(QStringLiteral("Settings"));
    m_compactButton =
        ui::makeButton(m_topBar, "compact-btn", QStringLiteral("Compact mode"), "btn-ghost");
    m_compactButton->setAccessibleName(QStringLiteral("Enable compact mode"));
    m_compactButton->setToolTip(QStringLiteral("Compact mode"));
    topLayout->addWidget(m_statsButton);
    topLayout->addWidget(m_settingsButton);
    topLayout->addWidget(m_compactButton);
    m_sittingLayout->addWidget(m_topBar);

    m_sittingLayout->addStretch(1);

    m_sittingHeadline = ui::makeLabel(m_sittingScreen, "sitting-headline",
                                      QStringLiteral("Stay focused. Move on rhythm."));
    m_sittingHeadline->setAlignment(Qt::AlignCenter);
    ui::markHeading(m_sittingHeadline);
    m_sittingLayout->addWidget(m_sittingHeadline);
    m_headlineGap = new QSpacerItem(0, kHeadlineGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_sittingLayout->addSpacerItem(m_headlineGap);

    // The timer card: the countdown, how much of the interval is left, the reminder.
    m_timerCard = new QFrame(m_sittingScreen);
    m_timerCard->setObjectName(QStringLiteral("sitting-timer-card"));
    m_timerCardLayout = new QVBoxLayout(m_timerCard);
    m_sittingTimer = new ui::CountdownLabel(m_timerCard);
    m_sittingTimer->setObjectName(QStringLiteral("sitting-timer"));
    m_sittingTimer->setAlignment(Qt::AlignCenter);
    m_sittingProgress = new ui::ProgressStrip(m_timerCard);
    m_sittingProgress->setObjectName(QStringLiteral("sitting-progress"));
    m_reminder = ui::makeLabel(m_timerCard, "upcoming-break-reminder");
    m_reminder->setAlignment(Qt::AlignCenter);
    m_reminder->setWordWrap(true);
    m_reminder->hide();
    m_timerCardLayout->addWidget(m_sittingTimer, 0, Qt::AlignHCenter);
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
        ui::makeButton(m_mainActions, "start-btn", QStringLiteral("Start day"), "btn-primary");
    m_startBreakNowButton = ui::makeButton(m_mainActions, "start-break-now-btn",
                                           QStringLiteral("Start break now"), "btn-secondary");
    m_startBreakNowButton->setAccessibleName(QStringLiteral("Start break now"));
    m_startBreakNowButton->setToolTip(QStringLiteral("Start break now"));
    m_stopButton =
        ui::makeButton(m_mainActions, "stop-btn", HoldToQuit::restingText(), "btn-danger");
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
            QLabel* dot = ui::makeLabel(m_footer, nullptr, QString(QChar(0x00b7)));
            dot->setProperty("footer-dot", true);
            footerLayout->addWidget(dot);
        }
        first = false;
        QPushButton* button =
            ui::makeButton(m_footer, link.id, QString::fromLatin1(link.text), "btn-link");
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

void MainWindow::renderSitting(const MainViewModel& model) {
    const bool compact = model.isCompactMode;
    m_breakScreen->hide();
    m_sittingScreen->show();

    ui::setTextIfChanged(m_motivationMessage, QString());
    m_motivationMessage->hide();
    ui::setTextIfChanged(m_motivationAttribution, QString());
    m_motivationAttribution->hide();

    showSittingCountdown(model);

    m_compactStartButton->setVisible(compact && !model.hasStartedDay);
    const bool compactBreak = compact && model.manualBreakStartAvailable;
    m_compactBreakButton->setVisible(compactBreak);
    m_compactBreakButton->setEnabled(compactBreak);
    ui::setTextIfChanged(m_compactBreakButton, QStringLiteral("Start break now"));

    setReminderText(model.upcomingBreakReminderMessage);

    if (model.hasStartedDay) {
        m_startButton->setEnabled(false);
        ui::setTextIfChanged(m_startButton, QStringLiteral("Day in progress"));
    } else {
        m_startButton->setEnabled(true);
        ui::setTextIfChanged(m_startButton,
                             startDayLabel(model.preferences.sittingIntervalMinutes));
    }

    m_startBreakNowButton->setVisible(model.manualBreakStartAvailable);
    m_startBreakNowButton->setEnabled(model.manualBreakStartAvailable);
    ui::setTextIfChanged(m_startBreakNowButton, QStringLiteral("Start break now"));

    m_compactButton->setHidden(compact);
    m_expandButton->setVisible(compact);
}

void MainWindow::showSittingCountdown(const MainViewModel& model) {
    const std::int64_t intervalSeconds = model::sittingSeconds(model.preferences);
    if (model.hasStartedDay) {
        m_sittingTimer->setCountdown(QStringLiteral("Next break in ") +
                                     formatMinutesSeconds(model.remainingSeconds));
        static_cast<ui::ProgressStrip*>(m_sittingProgress)
            ->setFraction(intervalSeconds > 0 ? static_cast<double>(model.remainingSeconds) /
                                                    static_cast<double>(intervalSeconds)
                                              : 0.0);
    } else {
        m_sittingTimer->setCountdown(QStringLiteral("Ready: ") +
                                     formatMinutesSeconds(intervalSeconds));
        static_cast<ui::ProgressStrip*>(m_sittingProgress)->setFraction(1.0);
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
        ui::announcePolitely(m_reminder);
        emit politelyAnnounced(m_reminder, text);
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

    // The compact countdown lies on the card's plain fill and paints it itself.
    m_sittingTimer->setBackdrop(compact ? theme::compactCardFill() : QColor());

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

void MainWindow::layoutCompactControls() {
    const int width = m_sittingScreen->width();
    m_compactBreakButton->move(kCompactIconMargin, kCompactIconMargin);
    m_expandButton->move(width - kCompactIconMargin - kCompactIconSize, kCompactIconMargin);
    m_compactStartButton->move(width - kCompactStartRight - kCompactStartSize, kCompactStartTop);
    for (QWidget* button : {m_compactBreakButton, m_expandButton, m_compactStartButton}) {
        button->raise();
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

}  // namespace quorvel::main_window
