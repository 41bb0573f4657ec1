#include "main_window/main_window.h"
#include "main_window/theme.h"

#include "host/host_commands.h"
#include "support/fake_window_system.h"
#include "support/temp_env.h"
#include "support/element_text.h"
#include "support/virtual_time.h"
#include "ui_common/class_flag.h"
#include "ui_common/require_element.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QStyleOptionButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::session;

namespace {

// Counts the events of the given types that reach an object's own handlers, i.e. that no
// earlier filter swallowed.
class EventCounter final : public QObject {
public:
    explicit EventCounter(QObject* target, QList<QEvent::Type> types)
        : QObject(target), m_types(std::move(types)) {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (m_types.contains(event->type())) ++count;
        return false;
    }

private:
    QList<QEvent::Type> m_types;
};

// A key press sent by hand; the application runs its shortcut check (a ShortcutOverride) ahead
// of it, as the platform does for a typed key.
void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
}

int lightness(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).lightness();
}

class MainWindowTest : public ::testing::Test {
protected:
    quorvel::testing::VirtualTime time;
    QStringList calls;
    bool manualBreakAvailable = true;
    bool strictSwallows = false;
    bool refuseContextMenu = false;
    struct StrictKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
    };
    QList<StrictKey> strictKeys;
    int contextMenuRequests = 0;
    std::unique_ptr<MainWindow> window;

    MainWindowActions actions() {
        MainWindowActions a;
        a.startDay = [this] { calls << "startDay"; };
        a.startBreakNow = [this] { calls << "startBreakNow"; };
        a.isManualBreakAvailable = [this] { return manualBreakAvailable; };
        a.resumeWork = [this] { calls << "resumeWork"; };
        a.requestQuit = [this](const QString& source) { calls << "requestQuit:" + source; };
        a.openSettings = [this] { calls << "openSettings"; };
        a.openStats = [this] { calls << "openStats"; };
        a.openLegal = [this](const QString& section) { calls << "openLegal:" + section; };
        a.enterCompactMode = [this] { calls << "enterCompactMode"; };
        a.leaveCompactMode = [this] { calls << "leaveCompactMode"; };
        a.startDrag = [this] { calls << "startDrag"; };
        a.strictKey = [this](int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
            strictKeys << StrictKey{key, modifiers, autoRepeat};
            return strictSwallows;
        };
        a.contextMenuRequest = [this] {
            ++contextMenuRequests;
            return refuseContextMenu;
        };
        return a;
    }

    void SetUp() override {
        window = std::make_unique<MainWindow>(time, time, actions());
        window->resize(760, 670);
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override { window.reset(); }

    template <typename T = QWidget>
    T* el(const char* id) {
        return ui::requireElement<T>(window.get(), QString::fromLatin1(id));
    }
    QString text(const char* id) { return quorvel::testing::elementText(window.get(), id); }
    bool hidden(const char* id) { return el(id)->isHidden(); }
    bool enabled(const char* id) { return el(id)->isEnabled(); }

    static MainViewModel started(std::int64_t remaining = 54 * 60 + 59) {
        MainViewModel m;
        m.hasStartedDay = true;
        m.remainingSeconds = remaining;
        return m;
    }
    static MainViewModel onBreak(std::int64_t remaining = 299, std::int64_t enforced = 0) {
        MainViewModel m;
        m.state = Phase::Break;
        m.hasStartedDay = true;
        m.remainingSeconds = remaining;
        m.breakDurationSeconds = 300;
        m.enforcedBreakRemainingSeconds = enforced;
        return m;
    }
};

// ---- fixed elements --------------------------------------------------------------------------

TEST_F(MainWindowTest, EveryElementCarriesItsTextNameAndTooltip) {
    struct Case {
        const char* id;
        QString text;
        QString accessibleName;
        QString toolTip;
    };
    const Case cases[] = {
        {"open-stats-btn", "Stats", "Open stats", "Stats"},
        {"open-settings-btn", QString(QChar(0x2699)), "Open settings", "Settings"},
        {"compact-btn", "Compact mode", "Enable compact mode", "Compact mode"},
        {"compact-start-btn", "Start", "Start day", "Start day"},
        {"compact-break-btn", "Start break now", "Start break now", "Start break now"},
        {"start-break-now-btn", "Start break now", "Start break now", "Start break now"},
        {"stop-btn", "Quit", "Quit (hold for 2 seconds to confirm)",
         "Hold for 2 seconds to confirm."},
        {"open-about-link", "About", "", ""},
        {"open-privacy-link", "Privacy", "", ""},
        {"open-data-link", "Data", "", ""},
        {"open-terms-link", "Terms", "", ""},
        {"open-contact-link", "Contact", "", ""},
        {"expand-btn", "Expand", "", ""},
        {"routine-eyes-btn", "Eyes reset", "", ""},
        {"routine-hydration-btn", "Hydration", "", ""},
        {"routine-mobility-btn", "Mobility", "", ""},
        {"break-routine-status", "Pick one routine to get a guided prompt.", "", ""},
        {"read-break-guidance-btn", "Read break aloud", "", ""},
        {"resume-btn", "Resume work", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(text(c.id), c.text);
        EXPECT_EQ(el(c.id)->accessibleName(), c.accessibleName);
        EXPECT_EQ(el(c.id)->toolTip(), c.toolTip);
    }
    EXPECT_EQ(window->windowTitle(), "Quorvel");
    EXPECT_EQ(window->findChild<QWidget*>("main-actions")->accessibleName(), "Main actions");
    EXPECT_TRUE(el("main-actions")->isAncestorOf(el("start-btn")));
    EXPECT_TRUE(el("main-actions")->isAncestorOf(el("start-break-now-btn")));
    EXPECT_TRUE(el("main-actions")->isAncestorOf(el("stop-btn")));
    EXPECT_EQ(el("legal-and-information")->accessibleName(), "Legal and information");
    EXPECT_TRUE(el("legal-and-information")->isAncestorOf(el("open-contact-link")));
    EXPECT_EQ(el("logo-dark")->accessibleName(), "Quorvel logo");
    EXPECT_TRUE(el("logo-white")->accessibleName().isEmpty());

    // The routines section is one container the routine player and voice guidance fill.
    const BreakRoutineElements& routines = window->routineElements();
    ASSERT_EQ(routines.section, el("break-routines"));
    EXPECT_EQ(routines.section->accessibleName(), "Guided routines");
    EXPECT_TRUE(el("break-screen")->isAncestorOf(routines.section));
    for (QWidget* part : std::initializer_list<QWidget*>{
             routines.eyesButton, routines.hydrationButton, routines.mobilityButton,
             routines.status, routines.card, routines.gate, routines.readAloudButton,
             routines.voiceStatus}) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(routines.section->isAncestorOf(part)) << part->objectName().toStdString();
    }
    EXPECT_TRUE(routines.card->isHidden());
    EXPECT_TRUE(routines.gate->isHidden());
    EXPECT_NE(routines.card->layout(), nullptr);
    EXPECT_NE(routines.gate->layout(), nullptr);
}

TEST_F(MainWindowTest, AtLoadTheReadyScreenShowsWithResumeDisabled) {
    EXPECT_FALSE(hidden("sitting-screen"));
    EXPECT_TRUE(hidden("break-screen"));
    EXPECT_EQ(text("sitting-timer"), "Ready: 55:00");
    EXPECT_EQ(text("start-btn"), "Start day (55 minutes)");
    EXPECT_TRUE(enabled("start-btn"));
    EXPECT_TRUE(el("stop-btn")->isVisible());
    EXPECT_EQ(text("stop-btn"), "Quit");
    EXPECT_TRUE(hidden("start-break-now-btn"));
    EXPECT_TRUE(hidden("compact-start-btn"));
    EXPECT_TRUE(hidden("compact-break-btn"));
    EXPECT_TRUE(hidden("expand-btn"));
    EXPECT_FALSE(hidden("compact-btn"));
    EXPECT_TRUE(hidden("upcoming-break-reminder"));
    EXPECT_TRUE(hidden("session-warning"));
    EXPECT_FALSE(enabled("resume-btn"));
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "theme-light"));
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "theme-dark"));
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "compact-mode"));
}

// ---- sitting redraw --------------------------------------------------------------------------

TEST(MainWindowTimeFormat, MinutesAreUncappedAndNegativeTimeReadsZero) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},     {5, "00:05"},     {75, "01:15"}, {3599, "59:59"},
        {7200, "120:00"}, {6059, "100:59"}, {-4, "00:00"},
    };
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(formatMinutesSeconds(seconds), expected) << seconds;
    }
}

TEST_F(MainWindowTest, BeforeTheDayStartsTheIntervalNamesTheStartButton) {
    struct Case {
        double minutes;
        const char* timer;
        const char* button;
    };
    const Case cases[] = {
        {55, "Ready: 55:00", "Start day (55 minutes)"},
        {1, "Ready: 01:00", "Start day (1 minute)"},
        {120, "Ready: 120:00", "Start day (120 minutes)"},
        {0.1, "Ready: 00:06", "Start day (0.1 minutes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        MainViewModel m;
        m.preferences.sittingIntervalMinutes = c.minutes;
        window->render(m);
        EXPECT_EQ(text("sitting-timer"), c.timer);
        EXPECT_EQ(text("start-btn"), c.button);
        EXPECT_TRUE(enabled("start-btn"));
    }
}

TEST_F(MainWindowTest, OnceTheDayRunsTheTimerCountsDownAndStartIsDone) {
    window->render(started(54 * 60 + 59));
    EXPECT_EQ(text("sitting-timer"), "Next break in 54:59");
    EXPECT_EQ(text("start-btn"), "Day in progress");
    EXPECT_FALSE(enabled("start-btn"));
    EXPECT_TRUE(hidden("start-break-now-btn"));

    MainViewModel late = started(180);
    late.manualBreakStartAvailable = true;
    window->render(late);
    EXPECT_FALSE(hidden("start-break-now-btn"));
    EXPECT_TRUE(enabled("start-break-now-btn"));
    EXPECT_EQ(text("start-break-now-btn"), "Start break now");
    // Outside compact mode the compact buttons stay hidden.
    EXPECT_TRUE(hidden("compact-break-btn"));
    EXPECT_TRUE(hidden("compact-start-btn"));
}

TEST_F(MainWindowTest, WarningAndReminderShowOnlyWithTextAndTheReminderIsAnnouncedOnce) {
    QStringList announced;
    QObject::connect(window.get(), &MainWindow::politelyAnnounced,
                     [&](QWidget* element, const QString& said) {
                         announced << element->objectName() + ": " + said;
                     });
    MainViewModel m = started();
    m.sessionWarningMessage = "Strict mode is active. This break cannot be bypassed.";
    m.upcomingBreakReminderMessage = "Break in 5 minutes";
    window->render(m);
    EXPECT_FALSE(hidden("session-warning"));
    EXPECT_EQ(text("session-warning"), "Strict mode is active. This break cannot be bypassed.");
    EXPECT_FALSE(hidden("upcoming-break-reminder"));
    EXPECT_EQ(text("upcoming-break-reminder"), "Break in 5 minutes");

    window->render(m);  // the next tick: same text, no second announcement
    m.upcomingBreakReminderMessage = "Break in 1 minute";
    window->render(m);
    EXPECT_EQ(announced, (QStringList{"upcoming-break-reminder: Break in 5 minutes",
                                      "upcoming-break-reminder: Break in 1 minute"}));

    m.sessionWarningMessage.clear();
    m.upcomingBreakReminderMessage.clear();
    window->render(m);
    EXPECT_TRUE(hidden("session-warning"));
    EXPECT_EQ(text("session-warning"), "");
    EXPECT_TRUE(hidden("upcoming-break-reminder"));
    EXPECT_EQ(announced.size(), 2) << "clearing the reminder says nothing";
}

// ---- break redraw ----------------------------------------------------------------------------

TEST_F(MainWindowTest, TheBreakScreenReplacesTheSittingScreen) {
    MainViewModel sitting = started(120);
    sitting.manualBreakStartAvailable = true;
    sitting.upcomingBreakReminderMessage = "Break in 2 minutes";
    window->render(sitting);

    window->render(onBreak(299));
    EXPECT_TRUE(hidden("sitting-screen"));
    EXPECT_FALSE(hidden("break-screen"));
    EXPECT_EQ(text("break-timer"), "Break remaining: 04:59");
    for (const char* id : {"compact-start-btn", "compact-break-btn", "start-break-now-btn"}) {
        EXPECT_TRUE(hidden(id)) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
    EXPECT_TRUE(hidden("upcoming-break-reminder"));
    EXPECT_EQ(text("upcoming-break-reminder"), "");
}

TEST_F(MainWindowTest, ResumeFollowsTheEnforcedMinimumAndTheRoutineGate) {
    struct Case {
        std::int64_t enforced;
        bool gateRequired;
        bool attested;
        const char* minimum;
        const char* resume;
        bool resumeEnabled;
    };
    const Case cases[] = {
        {75, false, false, "Minimum break remaining: 01:15", "Resuming in 01:15", false},
        {75, true, false, "Minimum break remaining: 01:15", "Resuming in 01:15", false},
        {0, false, false, "Minimum break remaining: 00:00", "Resume work", true},
        {0, true, false, "Minimum break remaining: 00:00", "Complete one routine first", false},
        {0, true, true, "Minimum break remaining: 00:00", "Resume work", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.enforced << " gate=" << c.gateRequired << " attested=" << c.attested);
        MainViewModel m = onBreak(280, c.enforced);
        m.strictRoutineGateRequired = c.gateRequired;
        m.routineAttested = c.attested;
        window->render(m);
        EXPECT_EQ(text("break-enforced-timer"), c.minimum);
        EXPECT_FALSE(hidden("break-enforced-timer"));
        EXPECT_EQ(text("resume-btn"), c.resume);
        EXPECT_EQ(enabled("resume-btn"), c.resumeEnabled);
    }
}

TEST_F(MainWindowTest, TheQuoteShowsWithItsAuthorAndTheAuthorNeverAlone) {
    struct Case {
        const char* quote;
        const char* author;
        bool quoteShown;
        const char* attribution;  // nullptr: hidden
    };
    const Case cases[] = {
        {"Motion is lotion.", "Anonymous", true, "- Anonymous"},
        {"Stand up and stretch.", "", true, nullptr},
        {"", "Anonymous", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quote);
        MainViewModel m = onBreak();
        m.breakMotivationMessage = c.quote;
        m.breakMotivationAttribution = c.author;
        window->render(m);
        EXPECT_EQ(!hidden("break-motivation-message"), c.quoteShown);
        if (c.quoteShown) {
            EXPECT_EQ(text("break-motivation-message"), c.quote);
        }
        EXPECT_EQ(hidden("break-motivation-attribution"), c.attribution == nullptr);
        if (c.attribution) {
            EXPECT_EQ(text("break-motivation-attribution"), c.attribution);
        }
    }

    // Back to sitting, the quote is gone.
    window->render(started());
    EXPECT_TRUE(hidden("break-motivation-message"));
    EXPECT_EQ(text("break-motivation-message"), "");
    EXPECT_TRUE(hidden("break-motivation-attribution"));
}

// ---- theme, colours, compact layout ----------------------------------------------------------

TEST_F(MainWindowTest, CompactModeShowsOnlyTheTimerAndItsControls) {
    MainViewModel m;  // day not started
    m.isCompactMode = true;
    m.upcomingBreakReminderMessage = "Break in 5 minutes";
    window->render(m);
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "compact-mode"));
    EXPECT_TRUE(hidden("compact-btn"));
    EXPECT_FALSE(hidden("expand-btn"));
    EXPECT_FALSE(hidden("compact-start-btn"));
    EXPECT_TRUE(hidden("compact-break-btn"));
    EXPECT_TRUE(el("sitting-timer")->isVisible());
    EXPECT_TRUE(el("upcoming-break-reminder")->isVisible());
    for (const char* id : {"sitting-headline", "start-btn", "stop-btn", "main-actions",
                           "open-settings-btn", "open-stats-btn", "legal-and-information"}) {
        EXPECT_FALSE(el(id)->isVisible()) << id;
    }
    EXPECT_TRUE(el("sitting-timer")->font().bold());
    EXPECT_EQ(el("sitting-timer")->font().pixelSize(), 17);            // 1.16 x 15 px
    EXPECT_EQ(el("upcoming-break-reminder")->font().pixelSize(), 11);  // 0.74 x 15 px
    EXPECT_GE(el("upcoming-break-reminder")->minimumHeight(), 24);

    // The compact controls sit where the compact window expects them.
    window->resize(280, 152);
    QApplication::processEvents();
    EXPECT_EQ(el("compact-break-btn")->geometry(), QRect(8, 8, 28, 28));
    EXPECT_EQ(el("expand-btn")->geometry(), QRect(280 - 8 - 28, 8, 28, 28));
    EXPECT_EQ(el("compact-start-btn")->geometry(), QRect(280 - 10 - 26, 45, 26, 26));

    // After the day starts, "Start break now" appears once a manual break is available.
    MainViewModel running = started(120);
    running.isCompactMode = true;
    running.manualBreakStartAvailable = true;
    window->render(running);
    EXPECT_TRUE(hidden("compact-start-btn"));
    EXPECT_FALSE(hidden("compact-break-btn"));
    EXPECT_TRUE(enabled("compact-break-btn"));
    EXPECT_FALSE(hidden("start-break-now-btn"));  // its group is what compact mode hides

    // A break taken from compact mode is drawn in the full layout.
    MainViewModel breakFromCompact = onBreak();
    breakFromCompact.isCompactMode = true;
    window->render(breakFromCompact);
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "compact-mode"));
}

TEST_F(MainWindowTest, TimerColourFollowsCompactModeAlsoDuringABreakTakenFromIt) {
    const auto colorOf = [this](const char* id) {
        el(id)->ensurePolished();
        return el(id)->palette().color(QPalette::WindowText).name();
    };
    struct Case {
        Phase state;
        bool compact;
        const char* expected;
    };
    const Case cases[] = {
        {Phase::Sitting, false, "#aa0011"},
        {Phase::Sitting, true, "#00bb22"},
        {Phase::Break, false, "#aa0011"},
        {Phase::Break, true, "#00bb22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "break=" << (c.state == Phase::Break) << " compact=" << c.compact);
        MainViewModel m = c.state == Phase::Break ? onBreak() : started();
        m.isCompactMode = c.compact;
        m.preferences.timerTextColor = "#aa0011";
        m.preferences.compactTimerTextColor = "#00bb22";
        window->render(m);
        const char* timers[] = {"sitting-timer", "break-timer", "break-enforced-timer"};
        for (const char* id : timers) EXPECT_EQ(colorOf(id), c.expected) << id;
    }
}

// The centre of a check box's indicator, in the box's own coordinates.
QPoint indicatorCentre(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

// The dark theme reaches every surface of the full layout: the timer cards are dark with a light
// default timer colour, the check boxes are dark squares; the light theme keeps them light.
TEST_F(MainWindowTest, TheDarkThemeIsCompleteOnTimerCardsAndCheckBoxes) {
    auto* box = new QCheckBox(QStringLiteral("Drink a full glass of water."));
    window->routineElements().card->layout()->addWidget(box);
    window->routineElements().card->show();
    struct Case {
        const char* theme;
        bool darkCards;
        const char* timerColor;
    };
    const Case cases[] = {{"dark", true, "#f8fafc"}, {"light", false, "#111827"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        MainViewModel sitting = started();
        sitting.preferences.appTheme = c.theme;
        window->render(sitting);
        QApplication::processEvents();
        auto* card = el("sitting-timer-card");
        const QImage cardImage = card->grab().toImage();
        EXPECT_EQ(lightness(cardImage, 14, card->height() / 2) < 90, c.darkCards);
        el("sitting-timer")->ensurePolished();
        EXPECT_EQ(el("sitting-timer")->palette().color(QPalette::WindowText).name(), c.timerColor);

        MainViewModel breakModel = onBreak();
        breakModel.preferences.appTheme = c.theme;
        window->render(breakModel);
        QApplication::processEvents();
        auto* breakCard = el("break-timer-card");
        const QImage breakImage = breakCard->grab().toImage();
        EXPECT_EQ(lightness(breakImage, 14, breakCard->height() / 2) < 90, c.darkCards);
        const QPoint centre = indicatorCentre(box);
        EXPECT_EQ(lightness(box->grab().toImage(), centre.x(), centre.y()) < 90, c.darkCards)
            << "the unticked check box";
    }
}

TEST(TimerColour, EachThemesDefaultIsDrawnReadableOnTheOther) {
    struct Case {
        const char* stored;
        bool darkSurface;
        const char* drawn;
    };
    const Case cases[] = {
        {"#111827", true, "#f8fafc"},  {"#111827", false, "#111827"},
        {"#F8FAFC", false, "#111827"}, {"#f8fafc", true, "#f8fafc"},
        {"#0f766e", true, "#0f766e"},  {"#0f766e", false, "#0f766e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(theme::displayTimerColor(QString::fromLatin1(c.stored), c.darkSurface),
                  QString::fromLatin1(c.drawn))
            << c.stored << (c.darkSurface ? " on dark" : " on light");
    }
}

// Nothing jumps: the break screen keeps its place when the routine card grows, the sitting
// heading keeps its distance from the timer card, and the quit question's buttons match.
TEST_F(MainWindowTest, LayoutsStayPutAndBalanced) {
    window->render(started());
    QApplication::processEvents();
    auto* headline = el<QLabel>("sitting-headline");
    const int textBottom =
        headline->mapTo(window.get(), headline->contentsRect().bottomLeft()).y();
    const int cardTop = el("sitting-timer-card")->mapTo(window.get(), QPoint(0, 0)).y();
    EXPECT_GE(cardTop - textBottom, 16) << "the heading sits apart from the timer card";

    window->resize(1920, 1080);
    window->render(onBreak());
    QApplication::processEvents();
    auto* resume = el("resume-btn");
    const QPoint before = resume->mapTo(window.get(), QPoint(0, 0));
    auto* tall = new QWidget;
    tall->setMinimumHeight(320);
    window->routineElements().card->layout()->addWidget(tall);
    window->routineElements().card->show();
    window->render(onBreak(298));
    QApplication::processEvents();
    EXPECT_EQ(resume->mapTo(window.get(), QPoint(0, 0)), before)
        << "a taller routine card moves nothing else";

    window->resize(760, 670);
    window->render(started());
    QApplication::setActiveWindow(window.get());
    window->askQuitConfirmation([](bool) {});
    QApplication::processEvents();
    const auto& dialog = window->quitConfirmElements();
    ASSERT_TRUE(dialog.cancelButton->isVisible());
    EXPECT_EQ(dialog.cancelButton->height(), dialog.confirmButton->height());
}

TEST_F(MainWindowTest, DarkThemeStylesTheFullLayoutButTheCompactTimerStaysLight) {
    MainViewModel dark = started();
    dark.preferences.appTheme = "dark";
    window->render(dark);
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "theme-dark"));
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "theme-light"));
    EXPECT_TRUE(hidden("logo-dark"));
    EXPECT_FALSE(hidden("logo-white"));
    QImage full = window->grab().toImage();
    EXPECT_LT(lightness(full, 4, 300), 60) << "the dark page background";

    MainViewModel compact = dark;
    compact.isCompactMode = true;
    compact.preferences.compactTimerTextColor = "#0f766e";
    window->resize(280, 112);
    window->render(compact);
    QApplication::processEvents();
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "theme-dark"));
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "compact-mode"));
    QImage small = window->grab().toImage();
    EXPECT_GT(lightness(small, 30, 100), 200) << "the compact card is light";
    el("sitting-timer")->ensurePolished();
    EXPECT_EQ(el("sitting-timer")->palette().color(QPalette::WindowText).name(), "#0f766e");

    MainViewModel light = started();
    window->resize(760, 670);
    window->render(light);
    QApplication::processEvents();
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "theme-light"));
    EXPECT_FALSE(hidden("logo-dark"));
    EXPECT_TRUE(hidden("logo-white"));
    EXPECT_GT(lightness(window->grab().toImage(), 4, 300), 230);
}

TEST_F(MainWindowTest, CompactControlsAppearOnlyWithThePointerOrFocusInside) {
    MainViewModel m = started(120);
    m.isCompactMode = true;
    m.manualBreakStartAvailable = true;
    window->render(m);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    auto* expand = el<QPushButton>("expand-btn");
    EXPECT_FALSE(window->areCompactControlsRevealed());
    EXPECT_TRUE(expand->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(expand->isHidden());  // present for the keyboard, just not drawn

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(window->areCompactControlsRevealed());
    EXPECT_FALSE(expand->testAttribute(Qt::WA_TransparentForMouseEvents));
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_FALSE(window->areCompactControlsRevealed());

    QApplication::setActiveWindow(window.get());
    expand->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(window->areCompactControlsRevealed());
    window->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(window->areCompactControlsRevealed());
}

// ---- controls --------------------------------------------------------------------------------

TEST_F(MainWindowTest, ButtonsForwardToTheirActions) {
    const std::pair<const char*, const char*> cases[] = {
        {"start-btn", "startDay"},
        {"compact-start-btn", "startDay"},
        {"resume-btn", "resumeWork"},
        {"open-settings-btn", "openSettings"},
        {"open-stats-btn", "openStats"},
        {"compact-btn", "enterCompactMode"},
        {"expand-btn", "leaveCompactMode"},
        {"open-about-link", "openLegal:about"},
        {"open-privacy-link", "openLegal:privacy"},
        {"open-data-link", "openLegal:data"},
        {"open-terms-link", "openLegal:terms"},
        {"open-contact-link", "openLegal:contact"},
    };
    for (const auto& [id, expected] : cases) {
        calls.clear();
        auto* button = el<QAbstractButton>(id);
        button->setEnabled(true);
        button->click();
        EXPECT_EQ(calls, QStringList{expected}) << id;
    }
}

TEST_F(MainWindowTest, StartBreakNowAsksForAvailabilityAtTheMomentOfTheClick) {
    MainViewModel m = started(120);
    m.manualBreakStartAvailable = true;
    m.isCompactMode = true;
    window->render(m);
    for (const char* id : {"start-break-now-btn", "compact-break-btn"}) {
        calls.clear();
        manualBreakAvailable = false;  // the interval moved on since the last redraw
        el<QAbstractButton>(id)->click();
        EXPECT_TRUE(calls.isEmpty()) << id;
        manualBreakAvailable = true;
        el<QAbstractButton>(id)->click();
        EXPECT_EQ(calls, QStringList{"startBreakNow"}) << id;
    }
}

TEST_F(MainWindowTest, DraggingStartsOnlyFromThePlainCompactSurface) {
    auto* timer = el("sitting-timer");
    auto* marked = new QLabel(QStringLiteral("pinned"), el("sitting-timer-card"));
    marked->setProperty("data-no-drag", true);
    marked->show();
    marked->raise();

    QTest::mousePress(timer, Qt::LeftButton);
    QTest::mouseRelease(timer, Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty()) << "full layout";

    MainViewModel m = started();
    m.isCompactMode = true;
    window->render(m);
    QTest::mousePress(timer, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"startDrag"});
    QTest::mouseRelease(timer, Qt::LeftButton);
    calls.clear();
    QTest::mousePress(el("sitting-screen"), Qt::LeftButton, {}, QPoint(140, 100));
    EXPECT_EQ(calls, QStringList{"startDrag"});
    calls.clear();

    QTest::mousePress(timer, Qt::RightButton);
    QTest::mousePress(marked, Qt::LeftButton);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window.get(), &enter);
    QTest::mousePress(el("expand-btn"), Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();

    MainViewModel breakFromCompact = onBreak();
    breakFromCompact.isCompactMode = true;
    window->render(breakFromCompact);
    QTest::mousePress(el("break-timer"), Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty());
}

// ---- hold to quit ----------------------------------------------------------------------------

TEST_F(MainWindowTest, HoldingQuitForTwoSecondsRequestsQuitOnce) {
    auto* stop = el<QPushButton>("stop-btn");
    QTest::mousePress(stop, Qt::LeftButton);
    EXPECT_TRUE(window->isHoldingToQuit());
    QStringList labels{stop->text()};
    for (int step = 1; step < 20; ++step) {
        time.advance(100);
        // Pressing again while holding neither restarts nor ends the running hold.
        if (step == 10) QTest::mousePress(stop, Qt::LeftButton);
        // Moving while still on the button keeps the hold.
        if (step == 5) QTest::mouseMove(stop, QPoint(2, 2));
        labels << stop->text();
    }
    QStringList expected;
    for (int tenths = 20; tenths >= 1; --tenths) {
        expected << QStringLiteral("Hold to quit %1.%2s").arg(tenths / 10).arg(tenths % 10);
    }
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(calls.isEmpty());

    time.advance(100);
    EXPECT_EQ(calls, QStringList{"requestQuit:stop-button-hold-pointer"});
    EXPECT_EQ(stop->text(), "Quit");
    EXPECT_FALSE(window->isHoldingToQuit());

    // Keeping the button down after completion asks nothing more.
    time.advance(5000);
    QTest::mouseRelease(stop, Qt::LeftButton);
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(MainWindowTest, EndingAHoldEarlyRestoresQuitAndAsksNothing) {
    auto* stop = el<QPushButton>("stop-btn");
    QObject::connect(stop, &QPushButton::clicked, [this] { calls << "clicked"; });
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"release", [&] { QTest::mouseRelease(stop, Qt::LeftButton); }},
        // The pointer slides off the button while it is held down: Qt sends no Leave then,
        // only moves to the pressed button.
        {"slide off",
         [&] { QTest::mouseMove(stop, QPoint(stop->width() + 30, stop->height() / 2)); }},
        {"focus out",
         [&] {
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(stop, &out);
         }},
        {"engine", [&] { window->cancelHoldToQuit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(stop, Qt::LeftButton);
        time.advance(1500);
        EXPECT_EQ(stop->text(), "Hold to quit 0.5s");
        c.end();
        EXPECT_EQ(stop->text(), "Quit");
        time.advance(3000);
        EXPECT_EQ(stop->text(), "Quit");
        QTest::mouseRelease(stop, Qt::LeftButton);
    }
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_FALSE(window->isQuitConfirmationOpen());

    // A plain click does nothing either.
    QTest::mouseClick(stop, Qt::LeftButton);
    time.advance(3000);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MainWindowTest, EnterOrSpaceHeldOnQuitIsAKeyboardHold) {
    auto* stop = el<QPushButton>("stop-btn");
    QApplication::setActiveWindow(window.get());
    stop->setFocus(Qt::TabFocusReason);

    QTest::keyPress(stop, Qt::Key_Space);
    time.advance(1000);
    // Auto-repeats neither restart nor end the hold.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(stop, &repeat);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                       true);
    QApplication::sendEvent(stop, &repeatUp);
    EXPECT_EQ(stop->text(), "Hold to quit 1.0s");
    QTest::keyRelease(stop, Qt::Key_Space);
    time.advance(MainWindow::kHoldReleaseGraceMs);
    EXPECT_EQ(stop->text(), "Quit") << "the real release ends the hold";
    time.advance(2000);
    EXPECT_TRUE(calls.isEmpty());

    QTest::keyPress(stop, Qt::Key_Return);
    time.advance(2000);
    EXPECT_EQ(calls, QStringList{"requestQuit:stop-button-hold-keyboard"});
    QTest::keyRelease(stop, Qt::Key_Return);
    EXPECT_EQ(calls.size(), 1);
}

// Key repeat on X11 sends release-press pairs that are not always marked as repeats (the press
// may not have arrived yet when the release is read). Such pairs must not end a keyboard hold;
// the hold completes after 2 s, and only a release with no press after it ends a hold.
TEST_F(MainWindowTest, AKeyboardHoldSurvivesRepeatReleasesThatAreNotMarkedAsRepeats) {
    auto* stop = el<QPushButton>("stop-btn");
    QApplication::setActiveWindow(window.get());
    stop->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Space");
        calls.clear();
        QTest::keyPress(stop, key);
        // After the repeat delay, 35 ms repeats as a desktop's key repeat sends them, some
        // marked as repeats and some not.
        qint64 elapsed = 500;
        time.advance(500);
        for (int n = 0; elapsed + 36 < MainWindow::kHoldToQuitMs; ++n, elapsed += 36) {
            time.advance(35);
            const bool marked = n % 3 == 0;
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), marked);
            QApplication::sendEvent(stop, &up);
            time.advance(1);
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), marked);
            QApplication::sendEvent(stop, &down);
        }
        EXPECT_TRUE(stop->text().startsWith("Hold to quit")) << "still holding";
        time.advance(MainWindow::kHoldToQuitMs - elapsed);
        EXPECT_EQ(calls, QStringList{"requestQuit:stop-button-hold-keyboard"})
            << "the hold completes two seconds after the first press";
        QTest::keyRelease(stop, key);
        time.advance(MainWindow::kHoldReleaseGraceMs);
    }
}

// Every screen the window switches to comes up with a sensible control holding the keyboard:
// Start day before the day, Resume work in a break, Quit on the full window during the day; the
// compact timer takes no control's focus (its controls stay hidden until asked for).
TEST_F(MainWindowTest, EachScreenComesUpWithASensibleControlFocused) {
    QApplication::setActiveWindow(window.get());
    const auto focusedId = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    };
    window->render(MainViewModel{});
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "start-btn");

    window->render(onBreak());
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "resume-btn") << "the hidden sitting screen's control gave way";

    MainViewModel compact = started();
    compact.isCompactMode = true;
    window->render(compact);
    QApplication::processEvents();
    const QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == nullptr || focus == window.get()) << focusedId().toStdString();

    window->render(started());  // expanded again
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "stop-btn");

    // Resume held back by the enforced minimum: the routine's first open step.
    auto* done = new QCheckBox(QStringLiteral("Drink a full glass of water."));
    done->setChecked(true);
    auto* open = new QCheckBox(QStringLiteral("Stay standing while you drink."));
    open->setObjectName(QStringLiteral("open-step"));
    window->routineElements().card->layout()->addWidget(done);
    window->routineElements().card->layout()->addWidget(open);
    window->routineElements().card->show();
    window->render(onBreak(299, 60));
    QApplication::processEvents();
    EXPECT_EQ(focusedId(), "open-step");
}

TEST_F(MainWindowTest, NoHoldStartsWhileQuittingInABreakOrWithTheConfirmationOpen) {
    auto* stop = el<QPushButton>("stop-btn");
    const auto tryHold = [&] {
        QTest::mousePress(stop, Qt::LeftButton);
        const bool started = window->isHoldingToQuit();
        time.advance(2500);
        QTest::mouseRelease(stop, Qt::LeftButton);
        return started;
    };

    MainViewModel quitting = started();
    quitting.isQuitting = true;
    window->render(quitting);
    EXPECT_FALSE(tryHold()) << "quitting";

    window->render(started());
    window->setQuitEnabled(false);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(tryHold()) << "quit disabled";
    window->setQuitEnabled(true);

    window->render(onBreak());
    EXPECT_FALSE(tryHold()) << "break";

    window->render(started());
    bool answered = false;
    window->askQuitConfirmation([&](bool) { answered = true; });
    EXPECT_FALSE(tryHold()) << "confirmation open";
    EXPECT_FALSE(answered);

    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
}

TEST_F(MainWindowTest, TheQuitConfirmationAnswersTrueOnlyForYes) {
    struct Case {
        const char* button;
        bool expected;
    };
    for (const Case& c : {Case{"quit-confirm-yes-btn", true}, Case{"quit-confirm-no-btn", false}}) {
        SCOPED_TRACE(c.button);
        std::optional<bool> answer;
        window->askQuitConfirmation([&](bool confirmed) { answer = confirmed; });
        EXPECT_TRUE(el("quit-confirm-overlay")->isVisible());
        EXPECT_TRUE(el("quit-confirm-overlay")->isAncestorOf(el("quit-confirm-dialog")));
        EXPECT_EQ(text("quit-confirm-title"), "Quit Quorvel?");
        EXPECT_EQ(text("quit-confirm-message"),
                  "Break enforcement will stop until you reopen the app.");
        EXPECT_EQ(text("quit-confirm-no-btn"), "No");
        EXPECT_EQ(text("quit-confirm-yes-btn"), "Yes, quit");
        EXPECT_TRUE(ui::hasClassFlag(el("quit-confirm-yes-btn"), "danger"));
        EXPECT_TRUE(ui::hasClassFlag(el("quit-confirm-no-btn"), "btn-secondary"));
        EXPECT_TRUE(ui::hasClassFlag(window.get(), "dialog-open"));
        el<QAbstractButton>(c.button)->click();
        EXPECT_EQ(answer, c.expected);
        EXPECT_FALSE(el("quit-confirm-overlay")->isVisible());
        EXPECT_FALSE(ui::hasClassFlag(window.get(), "dialog-open"));
    }
}

// ---- strict keys and the context menu --------------------------------------------------------

TEST_F(MainWindowTest, KeysReachStrictModeOncePerPressBeforeAnyWidget) {
    QApplication::setActiveWindow(window.get());
    auto* focused = el<QPushButton>("open-stats-btn");
    focused->setFocus(Qt::TabFocusReason);
    EventCounter reached(focused, {QEvent::KeyPress});

    strictSwallows = true;
    QTest::keyPress(focused, Qt::Key_R, Qt::ControlModifier);
    pressKey(focused, Qt::Key_R, Qt::ControlModifier, true);
    pressKey(focused, Qt::Key_R, Qt::ControlModifier, true);
    // Every press is asked about, the Ctrl key's own included; R once per press.
    QList<bool> rPresses;
    for (const StrictKey& k : std::as_const(strictKeys)) {
        if (k.key != Qt::Key_R) continue;
        EXPECT_EQ(k.modifiers, Qt::ControlModifier);
        rPresses << k.autoRepeat;
    }
    EXPECT_EQ(rPresses, (QList<bool>{false, true, true}));
    EXPECT_EQ(strictKeys.first().key, Qt::Key_Control);
    EXPECT_EQ(reached.count, 0) << "swallowed keys reach no widget";

    const qsizetype asked = strictKeys.size();
    QTest::keyRelease(focused, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(strictKeys.size(), asked) << "releases are not presses";

    // Keys strict mode leaves alone go on to the widget.
    strictKeys.clear();
    strictSwallows = false;
    pressKey(focused, Qt::Key_Q, Qt::ControlModifier, false);
    EXPECT_EQ(reached.count, 1);
    EXPECT_FALSE(strictKeys.isEmpty());
}

TEST_F(MainWindowTest, AContextMenuRequestIsRefusedWhenStrictModeSaysSo) {
    auto* target = el("sitting-timer");
    EventCounter reached(target, {QEvent::ContextMenu});
    const auto request = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
    };
    refuseContextMenu = true;
    request();
    EXPECT_EQ(contextMenuRequests, 1);
    EXPECT_EQ(reached.count, 0);

    refuseContextMenu = false;
    request();
    EXPECT_EQ(reached.count, 1);
}

// ---- with the engine -------------------------------------------------------------------------

TEST(MainWindowWithEngine, TheEngineDrivesTheScreensThroughItsView) {
    quorvel::testing::TempEnv env;
    quorvel::testing::VirtualTime clock{1'766'048'400'000};
    quorvel::testing::FakeWindowSystem windowSystem;
    host::CommandBridge bridge;
    host::ExitControl exit;
    exit.requestEventLoopExit = [] { return true; };
    host::registerHostCommands(bridge, exit);
    host::EventBus bus{&windowSystem};
    const auto settle = [&] {
        for (int i = 0; i < 100000 && (bridge.pendingRequests() > 0 || i < 5); ++i) {
            QCoreApplication::processEvents();
        }
    };

    SessionEngine engine(clock, clock, host::BridgeClient(&bridge, QStringLiteral("main")), &bus,
                         true);
    MainWindowActions actions;
    actions.startDay = [&] { engine.startDay(); };
    actions.requestQuit = [&](const QString& source) { engine.requestQuit(source); };
    MainWindow window(clock, clock, actions);
    SessionEngine::Ports ports;
    ports.view = &window;
    engine.setPorts(ports);
    engine.start();
    settle();
    ASSERT_TRUE(engine.isReady());

    const auto label = [&](const char* id) {
        return ui::requireElement<QLabel>(&window, QString::fromLatin1(id))->text();
    };
    EXPECT_EQ(label("sitting-timer"), "Ready: 55:00");

    ui::requireElement<QPushButton>(&window, QStringLiteral("start-btn"))->click();
    settle();
    EXPECT_EQ(label("sitting-timer"), "Next break in 55:00");
    clock.advance(61'000);
    settle();
    EXPECT_EQ(label("sitting-timer"), "Next break in 53:59");

    // A completed hold reaches the engine, which asks through the window's dialog.
    auto* stop = ui::requireElement<QPushButton>(&window, QStringLiteral("stop-btn"));
    QTest::mousePress(stop, Qt::LeftButton);
    clock.advance(2000);
    settle();
    EXPECT_TRUE(window.isQuitConfirmationOpen());
    ui::requireElement<QPushButton>(&window, QStringLiteral("quit-confirm-no-btn"))->click();
    EXPECT_FALSE(window.isQuitConfirmationOpen());

    clock.advance(54 * 60 * 1000);
    settle();
    ASSERT_TRUE(engine.isBreak());
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("sitting-screen"))->isHidden());
    EXPECT_TRUE(label("break-timer").startsWith("Break remaining: "));
    EXPECT_EQ(label("break-enforced-timer"), "Minimum break remaining: 00:00");
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("resume-btn"))->isEnabled());
}

}  // namespace
