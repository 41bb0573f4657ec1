/*
 * Builds and drives the screen shown between breaks: a top bar with theme logos and stats,
 * settings and compact buttons, a timer card with countdown, progress strip and reminder, the main
 * action buttons, a footer of legal links, and three icon buttons that float over the screen in
 * compact mode. Button clicks are only re-emitted as signals. render copies a MainViewModel into
 * texts, visibility and enabled states. applyLayout switches margins, fonts and visible parts
 * between the full and compact layouts. Margins and fonts are set only there, and applyTheme
 * decodes a logo only the first time it is shown. The screen's own resize events re-place the
 * floating buttons.
 */
#include "main_window/sitting_screen.h"

#include "main_window/compact_icon_button.h"
#include "main_window/quit_controls.h"
#include "main_window/theme.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/countdown_label.h"
#include "ui_common/image_files.h"
#include "ui_common/symbol_font.h"
#include "ui_common/widget_kit.h"

#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

namespace {

// Compact layout.
constexpr int kCompactIconMargin = 8;
// Side in pixels of the compact break and expand buttons, also used to set the expand button's
// distance from the right edge.
constexpr int kCompactIconSize = 28;
// Puts the start button below the row of corner buttons, which spans y = 8 to 36.
constexpr int kCompactStartTop = 45;
constexpr int kCompactStartRight = 10;
constexpr int kCompactStartSize = 26;
// Keeps the reminder row at least this tall in compact mode; the full layout sets no minimum.
constexpr int kCompactReminderMinHeight = 24;

// Full layout.
constexpr int kTimerPx = 46;
// Logo height in device-independent pixels; the prepared files are this tall and twice this tall.
constexpr int kLogoHeight = 34;
// Space between the heading and the timer card.
constexpr int kHeadlineGap = 24;

// Rounds the theme's base size times `factor` to whole pixels; with a base of 16 px, a factor of
// 0.74 gives 11.84, which rounds to 12.
int scaledFontPx(double factor) {
    return static_cast<int>(std::lround(theme::kBaseFontPx * factor));
}

// The brand logo for one theme; the product name in text when the image is not available.
// `resource` names the logo without its ending: "<resource>.png" is the full artwork,
// "<resource>-34.png" and "-68.png" the same scaled to the heights shown on 1x and 2x screens.
QLabel* makeLogo(QWidget* parent, const char* id, const QString& resource) {
    // Starts hidden; until showLogo runs, the stored resource name is the label's only image
    // state.
    QLabel* logo = ui::makeLabel(parent, id);
    // Read when first shown: only the logo of the theme in use is ever decoded.
    logo->setProperty("logo-resource", resource);
    // A fixed height keeps the top bar the same height whether a picture, the fallback text or
    // nothing is shown.
    logo->setFixedHeight(kLogoHeight + 4);
    logo->hide();
    return logo;
}

// The logo's picture at `height` pixels, from the smallest file that is at least that tall.
QImage logoImage(const QString& resource, int height) {
    // The full artwork is used only when the height is above both prepared sizes.
    QString file = resource + QStringLiteral(".png");
    // Height 34 picks "-34.png", heights 35 to 68 pick "-68.png", and 80 falls back to ".png".
    for (const int prepared : {kLogoHeight, 2 * kLogoHeight}) {
        if (height <= prepared) {
            file = QStringLiteral("%1-%2.png").arg(resource).arg(prepared);
            break;
        }
    }
    QImage image = ui::readImageFile(file);
    // Scales only when the file's height differs; at 1.5x, height 51 loads the 68-pixel file and
    // shrinks it to 51. A null image from an unreadable file is returned as is, so the caller can
    // fall back to text.
    if (!image.isNull() && image.height() != height) {
        image = image.scaledToHeight(height, Qt::SmoothTransformation);
    }
    return image;
}

// Clearing the property on the first show makes later calls only toggle visibility, and a logo
// that is never shown is never read.
void showLogo(QLabel* logo, bool shown) {
    const QVariant resource = logo->property("logo-resource");
    if (shown && resource.isValid()) {
        logo->setProperty("logo-resource", QVariant());
        // Ratios below 1 count as 1, so the image is never shorter than kLogoHeight; 2x gives 68,
        // and 1.25x gives lround(42.5) = 43.
        const qreal ratio = std::max<qreal>(1.0, logo->devicePixelRatioF());
        const int height = static_cast<int>(std::lround(kLogoHeight * ratio));
        QPixmap pixmap = QPixmap::fromImage(logoImage(resource.toString(), height));
        if (!pixmap.isNull()) {
            // With the ratio set, a 68-pixel image is laid out at 34 logical pixels instead of 68.
            pixmap.setDevicePixelRatio(ratio);
            logo->setPixmap(pixmap);
        } else {
            logo->setText(QStringLiteral("Quorvel"));
            QFont font = logo->font();
            font.setPixelSize(24);
            font.setBold(true);
            logo->setFont(font);
        }
    }
    // Visibility follows `shown` on every call, including calls that skip decoding.
    logo->setHidden(!shown);
}

}  // namespace

SittingScreen::SittingScreen(host::Scheduler& scheduler, const host::Clock& clock, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sitting-screen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);

    // Parts are added top to bottom. The stretches above the headline and below the main actions
    // keep the middle block vertically centred between the top bar and the footer.
    buildTopBar();
    m_layout->addStretch(1);
    m_headline =
        ui::makeLabel(this, "sitting-headline", QStringLiteral("Stay focused. Move on rhythm."));
    m_headline->setAlignment(Qt::AlignCenter);
    ui::markHeading(m_headline);
    m_layout->addWidget(m_headline);
    // Kept as a member so applyLayout can shrink the gap to zero in compact mode.
    m_headlineGap = new QSpacerItem(0, kHeadlineGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_layout->addSpacerItem(m_headlineGap);
    buildTimerCard();
    buildMainActions(scheduler, clock);
    m_layout->addStretch(1);
    buildFooter();
    // Built last and never added to the layout; layoutCompactControls places them by hand.
    buildCompactControls();

    // The compact controls float at fixed places from the right edge.
    installEventFilter(this);
}

SittingScreen::~SittingScreen() = default;

void SittingScreen::buildTopBar() {
    // The logo on the left, the window buttons on the right.
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("sitting-top-bar"));
    auto* topLayout = new QHBoxLayout(m_topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(8);
    // Both logos are created, and applyTheme decides which of them is shown.
    m_logoDark = makeLogo(m_topBar, "logo-dark", QStringLiteral(":/images/QuorvelLogoDark"));
    m_logoDark->setAccessibleName(QStringLiteral("Quorvel logo"));
    // The white logo is decorative: it has no name of its own.
    m_logoWhite = makeLogo(m_topBar, "logo-white", QStringLiteral(":/images/QuorvelLogoWhite"));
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
    // The gear is the app's own, the same on every desktop.
    m_settingsButton->setFont(ui::fontWithSymbols(m_settingsButton->font()));
    m_settingsButton->setAccessibleName(QStringLiteral("Open settings"));
    m_settingsButton->setToolTip(QStringLiteral("Settings"));
    m_compactButton =
        ui::makeButton(m_topBar, "compact-btn", QStringLiteral("Compact mode"), "btn-ghost");
    m_compactButton->setAccessibleName(QStringLiteral("Enable compact mode"));
    m_compactButton->setToolTip(QStringLiteral("Compact mode"));
    topLayout->addWidget(m_statsButton);
    topLayout->addWidget(m_settingsButton);
    topLayout->addWidget(m_compactButton);
    m_layout->addWidget(m_topBar);

    // The screen changes no state on these clicks; it only emits the matching signal.
    connect(m_statsButton, &QPushButton::clicked, this, &SittingScreen::statsRequested);
    connect(m_settingsButton, &QPushButton::clicked, this, &SittingScreen::settingsRequested);
    connect(m_compactButton, &QPushButton::clicked, this, &SittingScreen::compactModeRequested);
}

void SittingScreen::buildTimerCard() {
    // The countdown, how much of the interval is left, the reminder.
    m_timerCard = new QFrame(this);
    m_timerCard->setObjectName(QStringLiteral("sitting-timer-card"));
    // This layout's margins and spacing come from applyLayout, because the full and compact
    // layouts differ.
    m_timerCardLayout = new QVBoxLayout(m_timerCard);
    m_timer = new ui::CountdownLabel(m_timerCard);
    m_timer->setObjectName(QStringLiteral("sitting-timer"));
    m_timer->setAlignment(Qt::AlignCenter);
    m_progress = new ui::ProgressStrip(m_timerCard);
    m_progress->setObjectName(QStringLiteral("sitting-progress"));
    m_reminder = ui::makeLabel(m_timerCard, "upcoming-break-reminder");
    m_reminder->setAlignment(Qt::AlignCenter);
    m_reminder->setWordWrap(true);
    // Stays hidden until setReminderText receives non-empty text.
    m_reminder->hide();
    m_timerCardLayout->addWidget(m_timer, 0, Qt::AlignHCenter);
    m_timerCardLayout->addWidget(m_progress);
    m_timerCardLayout->addWidget(m_reminder);
    m_layout->addWidget(m_timerCard);
}

void SittingScreen::buildMainActions(host::Scheduler& scheduler, const host::Clock& clock) {
    m_mainActions = new QWidget(this);
    m_mainActions->setObjectName(QStringLiteral("main-actions"));
    ui::setAccessibleRole(m_mainActions, QAccessible::Grouping);
    m_mainActions->setAccessibleName(QStringLiteral("Main actions"));
    auto* actionsLayout = new QHBoxLayout(m_mainActions);
    // The top margin of 26 separates the buttons from the timer card; the stretches on both sides
    // centre the buttons.
    actionsLayout->setContentsMargins(0, 26, 0, 0);
    actionsLayout->setSpacing(12);
    m_startButton =
        ui::makeButton(m_mainActions, "start-btn", QStringLiteral("Start day"), "btn-primary");
    m_startBreakNowButton = ui::makeButton(m_mainActions, "start-break-now-btn",
                                           QStringLiteral("Start break now"), "btn-secondary");
    m_startBreakNowButton->setAccessibleName(QStringLiteral("Start break now"));
    m_startBreakNowButton->setToolTip(QStringLiteral("Start break now"));
    // Made here, after Start and "Start break now", so Tab reaches Quit after them.
    m_quit = new QuitControls(scheduler, clock, m_mainActions);
    actionsLayout->addStretch(1);
    actionsLayout->addWidget(m_startButton);
    actionsLayout->addWidget(m_startBreakNowButton);
    actionsLayout->addWidget(m_quit);
    actionsLayout->addStretch(1);
    m_layout->addWidget(m_mainActions);

    connect(m_startButton, &QPushButton::clicked, this, &SittingScreen::startDayRequested);
    connect(m_startBreakNowButton, &QPushButton::clicked, this,
            &SittingScreen::startBreakNowRequested);
}

void SittingScreen::buildFooter() {
    m_footer = new QWidget(this);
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
    // Dots go only between links, not before the first, so five links give four dots.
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
        // Each button captures its own section name, so one legalRequested signal serves all five
        // links.
        connect(button, &QPushButton::clicked, this,
                [this, section] { emit legalRequested(section); });
        footerLayout->addWidget(button);
    }
    footerLayout->addStretch(1);
    m_layout->addWidget(m_footer);
}

void SittingScreen::buildCompactControls() {
    // The compact timer's icon buttons float over the screen at fixed places.
    m_compactBreakButton = new CompactIconButton(
        QStringLiteral("Start break now"), CompactIconButton::Glyph::Clock, kCompactIconSize, this);
    m_compactBreakButton->setObjectName(QStringLiteral("compact-break-btn"));
    m_compactBreakButton->setAccessibleName(QStringLiteral("Start break now"));
    m_compactBreakButton->setToolTip(QStringLiteral("Start break now"));
    m_expandButton = new CompactIconButton(
        QStringLiteral("Expand"), CompactIconButton::Glyph::Expand, kCompactIconSize, this);
    m_expandButton->setObjectName(QStringLiteral("expand-btn"));
    m_compactStartButton = new CompactIconButton(
        QStringLiteral("Start"), CompactIconButton::Glyph::Play, kCompactStartSize, this);
    m_compactStartButton->setObjectName(QStringLiteral("compact-start-btn"));
    m_compactStartButton->setAccessibleName(QStringLiteral("Start day"));
    m_compactStartButton->setToolTip(QStringLiteral("Start day"));

    connect(m_compactStartButton, &QPushButton::clicked, this, &SittingScreen::startDayRequested);
    connect(m_compactBreakButton, &QPushButton::clicked, this,
            &SittingScreen::startBreakNowRequested);
    connect(m_expandButton, &QPushButton::clicked, this, &SittingScreen::expandRequested);
}

void SittingScreen::render(const MainViewModel& model) {
    // A disabled statistics feature both hides the button and makes it unclickable.
    m_statsButton->setVisible(model.statsEnabled);
    m_statsButton->setEnabled(model.statsEnabled);

    // Outside the sitting phase, only the start-break buttons and the compact start button are
    // hidden and disabled, and the reminder is cleared. The countdown, Start button and layout
    // buttons keep whatever they last showed.
    if (model.state != Phase::Sitting) {
        for (QPushButton* button :
             {m_compactStartButton, m_compactBreakButton, m_startBreakNowButton}) {
            button->hide();
            button->setEnabled(false);
        }
        setReminderText(QString());
        return;
    }

    const bool compact = model.isCompactMode;
    showCountdown(model);

    // The compact start button appears only in compact mode, and only before the day has started.
    m_compactStartButton->setVisible(compact && !model.hasStartedDay);
    const bool compactBreak = compact && model.manualBreakStartAvailable;
    m_compactBreakButton->setVisible(compactBreak);
    m_compactBreakButton->setEnabled(compactBreak);
    ui::setTextIfChanged(m_compactBreakButton, QStringLiteral("Start break now"));

    setReminderText(model.upcomingBreakReminderMessage);

    // Once the day has started, the button stays disabled with fixed text. Before that, its label
    // comes from the sitting interval through startDayLabel.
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

    // Exactly one of the compact and expand buttons is shown at a time.
    m_compactButton->setHidden(compact);
    m_expandButton->setVisible(compact);
}

void SittingScreen::showCountdown(const MainViewModel& model) {
    // The fraction is remaining over interval: 300 seconds left of 1200 gives 0.25, and a zero
    // interval gives 0 instead of dividing by zero. Before the day starts, the full interval is
    // shown with a full strip.
    const std::int64_t intervalSeconds = model::sittingSeconds(model.preferences);
    if (model.hasStartedDay) {
        m_timer->setCountdown(QStringLiteral("Next break in ") +
                              formatMinutesSeconds(model.remainingSeconds));
        m_progress->setFraction(intervalSeconds > 0 ? static_cast<double>(model.remainingSeconds) /
                                                          static_cast<double>(intervalSeconds)
                                                    : 0.0);
    } else {
        m_timer->setCountdown(QStringLiteral("Ready: ") + formatMinutesSeconds(intervalSeconds));
        m_progress->setFraction(1.0);
    }
}

void SittingScreen::setReminderText(const QString& text) {
    // For unchanged text, only visibility is re-applied, so a reminder is not announced again on
    // every render. New non-empty text is announced and also signalled; clearing the text is
    // silent.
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

void SittingScreen::applyLayout(bool compact) {
    m_topBar->setVisible(!compact);
    m_headline->setVisible(!compact);
    // changeSize on a spacer already in a layout does not take effect until the layout is
    // invalidated, which the next line does.
    m_headlineGap->changeSize(0, compact ? 0 : kHeadlineGap, QSizePolicy::Minimum,
                              QSizePolicy::Fixed);
    m_layout->invalidate();
    m_mainActions->setVisible(!compact);
    m_footer->setVisible(!compact);
    // The progress strip is dropped in compact mode, leaving only the countdown and reminder in
    // the card.
    m_progress->setVisible(!compact);

    if (compact) {
        m_layout->setContentsMargins(12, 6, 12, 8);
        m_timerCardLayout->setContentsMargins(0, 0, 0, 0);
        m_timerCardLayout->setSpacing(6);
    } else {
        m_layout->setContentsMargins(40, 24, 40, 20);
        m_timerCardLayout->setContentsMargins(32, 30, 32, 30);
        m_timerCardLayout->setSpacing(16);
    }

    QFont timerFont = theme::baseFont();
    timerFont.setBold(true);
    // The compact timer font scales with the theme's base size, while the full layout uses a fixed
    // 46 px.
    timerFont.setPixelSize(compact ? scaledFontPx(1.16) : kTimerPx);
    m_timer->setFont(timerFont);

    QFont reminderFont = theme::baseFont();
    reminderFont.setPixelSize(compact ? scaledFontPx(0.74) : 14);
    m_reminder->setFont(reminderFont);
    m_reminder->setMinimumHeight(compact ? kCompactReminderMinHeight : 0);

    // The compact countdown lies on the card's plain fill and paints it itself.
    m_timer->setBackdrop(compact ? theme::compactCardFill() : QColor());

    // The whole compact surface moves the window; the pointer says so.
    if (compact) {
        // An open hand over the whole compact surface shows that dragging anywhere moves the
        // window.
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
    // Re-placed after the layout change, which also raises the floating buttons above the parts
    // that were just shown or hidden.
    layoutCompactControls();
}

void SittingScreen::applyTheme(bool dark, bool darkSurface) {
    m_progress->setDark(darkSurface);
    // The light theme shows the dark logo and the dark theme the white one, so only the logo in
    // use gets decoded. The strip follows `darkSurface`, not `dark`.
    showLogo(m_logoDark, !dark);
    showLogo(m_logoWhite, dark);
}

void SittingScreen::setTimerStyleSheet(const QString& sheet) {
    m_timer->setStyleSheet(sheet);
}

void SittingScreen::layoutCompactControls() {
    const int w = width();
    // The break button is pinned top-left, expand top-right, and start below expand. At width 300,
    // both expand and start land at x = 264 (300−8−28 and 300−10−26).
    m_compactBreakButton->move(kCompactIconMargin, kCompactIconMargin);
    m_expandButton->move(w - kCompactIconMargin - kCompactIconSize, kCompactIconMargin);
    m_compactStartButton->move(w - kCompactStartRight - kCompactStartSize, kCompactStartTop);
    for (QWidget* button : {m_compactBreakButton, m_expandButton, m_compactStartButton}) {
        // These buttons sit outside the layout and overlap its widgets, so they are raised to stay
        // on top.
        button->raise();
    }
}

void SittingScreen::setCompactControlsRevealed(bool revealed) {
    for (QPushButton* button : {m_compactBreakButton, m_expandButton, m_compactStartButton}) {
        // The cast holds because buildCompactControls creates all three as CompactIconButton.
        static_cast<CompactIconButton*>(button)->setRevealed(revealed);
    }
}

QWidget* SittingScreen::defaultFocusControl() const {
    // Prefers Start, then Quit. Returns null when neither is visible and enabled, for example in
    // compact mode, where the main actions are hidden.
    const auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
    if (usable(m_startButton)) return m_startButton;
    if (usable(m_quit->button())) return m_quit->button();
    return nullptr;
}

bool SittingScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only the screen's own resizes re-place the floating buttons, so they follow the right edge.
    // Every event still goes on to the base filter.
    if (watched == this && event->type() == QEvent::Resize) layoutCompactControls();
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel::main_window
