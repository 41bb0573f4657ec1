// The break screen: the countdown, the quote, the way back to work and the room for the
// guided routines.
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

    auto* timerCard = new QFrame(lead);
    m_breakTimerCard = timerCard;
    timerCard->setObjectName(QStringLiteral("break-timer-card"));
    auto* timerLayout = new QVBoxLayout(timerCard);
    timerLayout->setContentsMargins(32, 26, 32, 26);
    timerLayout->setSpacing(14);
    m_breakTimer = new ui::CountdownLabel(timerCard, false);
    m_breakTimer->setObjectName(QStringLiteral("break-timer"));
    m_breakTimer->setAlignment(Qt::AlignCenter);
    // The countdown is as large as the card allows (see fitBreakTimer), so its width, that of
    // its widest value, fits the card down to the smallest size.
    // Its height is that of the largest size, so the card keeps its height at every width.
    {
        QFont largest = font();
        largest.setBold(true);
        largest.setPixelSize(kBreakTimerMaxPx);
        m_breakTimer->setFixedHeight(QFontMetrics(largest).height());
    }
    fitBreakTimer();
    m_breakProgress = new ui::ProgressStrip(timerCard);
    m_breakProgress->setObjectName(QStringLiteral("break-progress"));
    m_breakEnforcedTimer = new ui::CountdownLabel(timerCard);
    m_breakEnforcedTimer->setObjectName(QStringLiteral("break-enforced-timer"));
    m_breakEnforcedTimer->setAlignment(Qt::AlignCenter);
    timerLayout->addWidget(m_breakTimer, 0, Qt::AlignHCenter);
    timerLayout->addWidget(m_breakProgress);
    timerLayout->addWidget(m_breakEnforcedTimer, 0, Qt::AlignHCenter);
    leadLayout->addWidget(timerCard);
    leadLayout->addSpacing(6);

    m_motivationMessage = ui::makeLabel(lead, "break-motivation-message");
    m_motivationMessage->setWordWrap(true);
    m_motivationMessage->hide();
    m_motivationAttribution = ui::makeLabel(lead, "break-motivation-attribution");
    m_motivationAttribution->setWordWrap(true);
    m_motivationAttribution->hide();
    leadLayout->addWidget(m_motivationMessage);
    leadLayout->addWidget(m_motivationAttribution);
    leadLayout->addSpacing(8);

    m_resumeButton =
        ui::makeButton(lead, "resume-btn", QStringLiteral("Resume work"), "btn-primary");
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
    m_routines.readAloudButton = ui::makeButton(
        section, "read-break-guidance-btn", QStringLiteral("Read break aloud"), "btn-secondary");
    m_routines.voiceStatus = ui::makeLabel(section, "break-voice-status");
    m_routines.voiceStatus->setWordWrap(true);
    voiceRow->addWidget(m_routines.readAloudButton);
    voiceRow->addWidget(m_routines.voiceStatus, 1);
    sectionLayout->addLayout(voiceRow);
    m_breakColumns->addWidget(section, 2, Qt::AlignTop);

    return m_breakScreen;
}

void MainWindow::renderBreak(const MainViewModel& model) {
    if (isHoldingToQuit()) cancelHoldToQuit();
    m_sittingScreen->hide();
    const bool breakBegins = m_breakScreen->isHidden();
    m_breakScreen->show();

    for (QPushButton* button :
         {m_compactStartButton, m_compactBreakButton, m_startBreakNowButton}) {
        button->hide();
        button->setEnabled(false);
    }
    setReminderText(QString());

    const QString& quote = model.breakMotivationMessage;
    ui::setTextIfChanged(m_motivationMessage, quote);
    m_motivationMessage->setHidden(quote.isEmpty());
    const QString& author = model.breakMotivationAttribution;
    if (quote.isEmpty() || author.isEmpty()) {
        ui::setTextIfChanged(m_motivationAttribution, QString());
        m_motivationAttribution->hide();
    } else {
        ui::setTextIfChanged(m_motivationAttribution, QStringLiteral("- ") + author);
        m_motivationAttribution->show();
    }

    m_breakTimer->setCountdown(QStringLiteral("Break remaining: ") +
                               formatMinutesSeconds(model.remainingSeconds));
    static_cast<ui::ProgressStrip*>(m_breakProgress)
        ->setFraction(model.breakDurationSeconds > 0
                          ? static_cast<double>(model.remainingSeconds) /
                                static_cast<double>(model.breakDurationSeconds)
                          : 0.0);
    m_breakEnforcedTimer->setCountdown(QStringLiteral("Minimum break remaining: ") +
                                       formatMinutesSeconds(model.enforcedBreakRemainingSeconds));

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
    if (breakBegins) QTimer::singleShot(0, this, [this] { anchorBreakContent(); });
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
    // The content is centred on the screen as it stands when the break begins or the screen
    // changes size; the routine card then grows and shrinks below that point, so switching
    // routines or ticking steps moves nothing above it.
    QWidget* columnsHost = m_breakColumns->parentWidget();
    const int width = std::min(kBreakContentMaxWidth, std::max(0, m_breakScreen->width() - 80));
    QLayout* columns = columnsHost->layout();
    columns->activate();
    const int columnsHeight = columns->hasHeightForWidth() ? columns->totalHeightForWidth(width)
                                                           : columns->totalSizeHint().height();
    const int top = breakContentTop(m_breakScreen->height(), columnsHeight + 2 * kBreakOuterMargin);
    if (m_breakTopSpace->sizeHint().height() == top) return;
    m_breakTopSpace->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_breakScroll->widget()->layout()->invalidate();
}

}  // namespace quorvel::main_window
