/*
 * Tests how the main window turns a MainViewModel into widget state: fixed labels, accessible
 * names and tooltips, the sitting countdown and start button, the break screen and its Resume
 * rules, quotes, theme and compact styling, layout stability, partial repainting of the countdown,
 * and the revealing of compact controls. Each fixture test builds a model, passes it to render,
 * and reads the result back through the fixture's helpers (el, text, hidden, enabled, lightness).
 * As the tests use them, started(n) gives a running day with n seconds left and onBreak(n,
 * enforced) gives a break with n seconds left. The window keeps state between renders, so several
 * tests depend on the order of their renders. That state includes the break screen built near a
 * break, the last reminder announced, and logos loaded on first use. Two plain tests check the
 * time formatter and the timer-colour rule without a window.
 */
#include "main_window_fixture.h"

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::session;
using namespace quorvel::testing;

namespace {

// ---- fixed elements --------------------------------------------------------------------------

TEST_F(MainWindowTest, EveryElementCarriesItsTextNameAndTooltip) {
    // Each row gives an element's object name, followed by the exact text, accessible name and
    // tooltip it must carry. An empty string means the property must be empty.
    struct Case {
        const char* id;
        QString text;
        QString accessibleName;
        QString toolTip;
    };
    // The settings button's text is one character given by its code point, so that row compares
    // against that single character.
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
    // The routine elements and the resume button live on the break screen, which exists only
    // during a break or in the ten seconds before one. Rendering five seconds before the break
    // builds that screen, and without it el() would find nothing for those ids.
    window->render(started(5));  // the break screen is there
    for (const Case& c : cases) {
        // Tags every failure in this iteration with the element id, so a mismatch names the
        // element it came from.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(text(c.id), c.text);
        EXPECT_EQ(el(c.id)->accessibleName(), c.accessibleName);
        EXPECT_EQ(el(c.id)->toolTip(), c.toolTip);
    }
    EXPECT_EQ(window->windowTitle(), "Quorvel");
    EXPECT_EQ(window->findChild<QWidget*>("main-actions")->accessibleName(), "Main actions");
    // The three main buttons must sit inside the "main-actions" group, because compact mode hides
    // them by hiding that group.
    EXPECT_TRUE(el("main-actions")->isAncestorOf(el("start-btn")));
    EXPECT_TRUE(el("main-actions")->isAncestorOf(el("start-break-now-btn")));
    EXPECT_TRUE(el("main-actions")->isAncestorOf(el("stop-btn")));
    EXPECT_EQ(el("legal-and-information")->accessibleName(), "Legal and information");
    EXPECT_TRUE(el("legal-and-information")->isAncestorOf(el("open-contact-link")));
    EXPECT_EQ(el("logo-dark")->accessibleName(), "Quorvel logo");
    // The white logo has no accessible name, while the dark one does.
    EXPECT_TRUE(el("logo-white")->accessibleName().isEmpty());

    // The routines section is one container the routine player and voice guidance fill.
    const BreakRoutineElements& routines = window->routineElements();
    // ASSERT rather than EXPECT, because the following checks dereference the section.
    ASSERT_EQ(routines.section, el("break-routines"));
    EXPECT_EQ(routines.section->accessibleName(), "Guided routines");
    EXPECT_TRUE(el("break-screen")->isAncestorOf(routines.section));
    // Every part handed to the routine player must lie inside the one section. The null check
    // comes first because the failure message dereferences the part.
    for (QWidget* part : std::initializer_list<QWidget*>{
             routines.eyesButton, routines.hydrationButton, routines.mobilityButton,
             routines.status, routines.card, routines.gate, routines.readAloudButton,
             routines.voiceStatus}) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(routines.section->isAncestorOf(part)) << part->objectName().toStdString();
    }
    // The card and the gate start hidden but already have layouts. Callers add widgets to them
    // directly, as later tests do.
    EXPECT_TRUE(routines.card->isHidden());
    EXPECT_TRUE(routines.gate->isHidden());
    EXPECT_NE(routines.card->layout(), nullptr);
    EXPECT_NE(routines.gate->layout(), nullptr);
}

TEST_F(MainWindowTest, AtLoadTheReadyScreenShowsWithResumeDisabled) {
    EXPECT_FALSE(hidden("sitting-screen"));
    // The streamed note is printed only if the check fails.
    EXPECT_FALSE(window->hasBreakScreen()) << "no break is near";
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
    // The light theme is the default class flag, and compact mode starts off.
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "theme-light"));
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "theme-dark"));
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "compact-mode"));
    // Made ready in the last seconds before the break: hidden, Resume not yet available.
    window->render(started(5));
    EXPECT_TRUE(hidden("break-screen"));
    EXPECT_FALSE(enabled("resume-btn"));
}

// ---- sitting redraw --------------------------------------------------------------------------

TEST(MainWindowTimeFormat, MinutesAreUncappedAndNegativeTimeReadsZero) {
    // Each pair is a number of seconds and its expected text. Minutes never roll over into hours,
    // so 7200 reads 120:00 and 6059 reads 100:59. Negative values clamp to 00:00.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},     {5, "00:05"},     {75, "01:15"}, {3599, "59:59"},
        {7200, "120:00"}, {6059, "100:59"}, {-4, "00:00"},
    };
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(formatMinutesSeconds(seconds), expected) << seconds;
    }
}

// Before the day starts, the timer shows the whole interval and the button names it. For example,
// 0.1 minutes is 6 seconds, so the timer shows 00:06 while the button keeps "0.1 minutes". Exactly
// 1 takes the singular "minute".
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
        // A fresh default model for each case, so only the interval differs between cases.
        MainViewModel m;
        m.preferences.sittingIntervalMinutes = c.minutes;
        window->render(m);
        EXPECT_EQ(text("sitting-timer"), c.timer);
        EXPECT_EQ(text("start-btn"), c.button);
        EXPECT_TRUE(enabled("start-btn"));
    }
}

TEST_F(MainWindowTest, OnceTheDayRunsTheTimerCountsDownAndStartIsDone) {
    // 54 * 60 + 59 = 3299 seconds, which reads as 54:59.
    window->render(started(54 * 60 + 59));
    EXPECT_EQ(text("sitting-timer"), "Next break in 54:59");
    EXPECT_EQ(text("start-btn"), "Day in progress");
    EXPECT_FALSE(enabled("start-btn"));
    EXPECT_TRUE(hidden("start-break-now-btn"));

    // The "Start break now" button depends on manualBreakStartAvailable, not on the time left.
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
    // Records each polite announcement as "objectName: text", so both the order and the count can
    // be compared.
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

    // Rendering the same reminder again announces nothing, and a changed text is announced once.
    // That makes exactly two entries across the three renders.
    window->render(m);  // the next tick: same text, no second announcement
    m.upcomingBreakReminderMessage = "Break in 1 minute";
    window->render(m);
    EXPECT_EQ(announced, (QStringList{"upcoming-break-reminder: Break in 5 minutes",
                                      "upcoming-break-reminder: Break in 1 minute"}));

    // Clearing both messages hides both elements and empties the warning's text.
    m.sessionWarningMessage.clear();
    m.upcomingBreakReminderMessage.clear();
    window->render(m);
    EXPECT_TRUE(hidden("session-warning"));
    EXPECT_EQ(text("session-warning"), "");
    EXPECT_TRUE(hidden("upcoming-break-reminder"));
    EXPECT_EQ(announced.size(), 2) << "clearing the reminder says nothing";
}

// ---- break redraw ----------------------------------------------------------------------------

// The break screen exists only while a break is on or due within ten seconds: a day spent
// counting down does not keep it. Its routine views are made with each screen.
TEST_F(MainWindowTest, TheBreakScreenIsBuiltBeforeTheBreakAndLetGoAfterIt) {
    // Registers the routine-view factory. It runs once per break screen built, receives the
    // section and its owner, and returns a per-render updater, which is a no-op here. Each owner
    // is recorded so the number of screens built can be counted.
    std::vector<QWidget*> owners;
    window->setBreakSections([&owners](const BreakRoutineElements& elements, QWidget* owner) {
        EXPECT_TRUE(owner->isAncestorOf(elements.section));
        owners.push_back(owner);
        return [](const MainViewModel&) {};
    });
    // A released screen stays a child until the posted DeferredDelete events run, so they are
    // flushed before counting.
    const auto screens = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChildren<BreakScreen*>().size();
    };
    struct Step {
        const char* what;
        MainViewModel model;
        qsizetype screens;
    };
    // Five seconds left but the day not started: the window builds no screen for this.
    MainViewModel notStarted = started(5);
    notStarted.hasStartedDay = false;
    // Each step gives the screen count expected after its render. Eleven seconds builds nothing
    // and ten seconds builds a screen. A long sitting countdown drops it, and zero left or a break
    // keeps one. Screens are built at ten seconds, at the manual break and at nine seconds, which
    // is three in all.
    const Step steps[] = {
        {"before the day starts", notStarted, 0},
        {"a long countdown", started(54 * 60), 0},
        {"eleven seconds left", started(11), 0},
        {"ten seconds left", started(10), 1},
        {"the break", onBreak(), 1},
        {"sitting again", started(55 * 60), 0},
        {"a manual break", onBreak(), 1},
        {"held at zero, or a new countdown near its end", started(0), 1},
        {"the countdown started afresh", started(31), 0},
        {"near again", started(9), 1},
        {"the day stopped", notStarted, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        window->render(step.model);
        EXPECT_EQ(screens(), step.screens);
        // hasBreakScreen must agree with the counted children.
        EXPECT_EQ(window->hasBreakScreen(), step.screens == 1);
    }
    EXPECT_EQ(owners.size(), 3u) << "routine views made for each screen built";

    // A break drawn on a screen built afresh shows this break.
    window->render(onBreak(120));
    EXPECT_FALSE(hidden("break-screen"));
    EXPECT_EQ(text("break-timer"), "Break remaining: 02:00");

    // Elements handed out keep the screen for good.
    const BreakRoutineElements& held = window->routineElements();
    window->render(started(55 * 60));
    EXPECT_EQ(screens(), 1);
    EXPECT_TRUE(window->isAncestorOf(held.section));
}

TEST_F(MainWindowTest, TheBreakScreenReplacesTheSittingScreen) {
    // The sitting state has a reminder and a manual-break button showing, so the switch to a break
    // has something to hide.
    MainViewModel sitting = started(120);
    sitting.manualBreakStartAvailable = true;
    sitting.upcomingBreakReminderMessage = "Break in 2 minutes";
    window->render(sitting);

    window->render(onBreak(299));
    EXPECT_TRUE(hidden("sitting-screen"));
    EXPECT_FALSE(hidden("break-screen"));
    EXPECT_EQ(text("break-timer"), "Break remaining: 04:59");
    // Every start-type button is disabled as well as hidden during a break.
    for (const char* id : {"compact-start-btn", "compact-break-btn", "start-break-now-btn"}) {
        EXPECT_TRUE(hidden(id)) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
    // The reminder is hidden and its text cleared, not merely hidden.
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
    // Resume is enabled only when the enforced minimum has reached zero and the gate is either off
    // or attested. The remaining countdown takes precedence over the gate message: with 75 seconds
    // left, "Resuming in 01:15" shows even when a routine is still owed. The minimum line stays
    // visible at 00:00.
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
        // 280 seconds of break remain, with c.enforced of them still enforced.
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
    // The attribution is "- " plus the author, and shows only when both the quote and the author
    // are non-empty. A quote without an author shows alone.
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

    // Back to sitting with the next break near, the screen stays, without its quote.
    window->render(started(5));
    EXPECT_TRUE(hidden("break-motivation-message"));
    EXPECT_EQ(text("break-motivation-message"), "");
    EXPECT_TRUE(hidden("break-motivation-attribution"));
}

// ---- theme, colours, compact layout ----------------------------------------------------------

TEST_F(MainWindowTest, CompactModeShowsOnlyTheTimerAndItsControls) {
    MainViewModel m;  // day not started
    m.isCompactMode = true;
    // A reminder is set so the test can check that it stays visible in compact mode.
    m.upcomingBreakReminderMessage = "Break in 5 minutes";
    window->render(m);
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "compact-mode"));
    EXPECT_TRUE(hidden("compact-btn"));
    EXPECT_FALSE(hidden("expand-btn"));
    EXPECT_FALSE(hidden("compact-start-btn"));
    // Before the day starts, compact mode offers start and not break.
    EXPECT_TRUE(hidden("compact-break-btn"));
    EXPECT_TRUE(el("sitting-timer")->isVisible());
    EXPECT_TRUE(el("upcoming-break-reminder")->isVisible());
    // Everything outside the timer and its controls is hidden from view in compact mode.
    for (const char* id : {"sitting-headline", "start-btn", "stop-btn", "main-actions",
                           "open-settings-btn", "open-stats-btn", "legal-and-information"}) {
        EXPECT_FALSE(el(id)->isVisible()) << id;
    }
    EXPECT_TRUE(el("sitting-timer")->font().bold());
    EXPECT_EQ(el("sitting-timer")->font().pixelSize(), 17);            // 1.16 x 15 px
    EXPECT_EQ(el("upcoming-break-reminder")->font().pixelSize(), 11);  // 0.74 x 15 px
    // The reminder line keeps at least 24 px of height in compact mode.
    EXPECT_GE(el("upcoming-break-reminder")->minimumHeight(), 24);

    // The compact controls sit where the compact window expects them.
    window->resize(280, 152);
    // Events are processed so the layout runs before the geometry is read. With a width of 280, an
    // 8 px margin and a 28 px button, the expand button sits at x = 244. The start button, with a
    // 10 px margin and 26 px size, also lands at x = 244.
    QApplication::processEvents();
    EXPECT_EQ(el("compact-break-btn")->geometry(), QRect(8, 8, 28, 28));
    EXPECT_EQ(el("expand-btn")->geometry(), QRect(280 - 8 - 28, 8, 28, 28));
    EXPECT_EQ(el("compact-start-btn")->geometry(), QRect(280 - 10 - 26, 45, 26, 26));

    // After the day starts, "Start break now" appears once a manual break is available.
    MainViewModel running = started(120);
    running.isCompactMode = true;
    running.manualBreakStartAvailable = true;
    window->render(running);
    // Once the day runs, the compact start button gives way to the compact break button.
    EXPECT_TRUE(hidden("compact-start-btn"));
    EXPECT_FALSE(hidden("compact-break-btn"));
    EXPECT_TRUE(enabled("compact-break-btn"));
    EXPECT_FALSE(hidden("start-break-now-btn"));  // its group is what compact mode hides

    // A break taken from compact mode is drawn in the full layout.
    MainViewModel breakFromCompact = onBreak();
    breakFromCompact.isCompactMode = true;
    window->render(breakFromCompact);
    // Rendering a break removes the compact-mode flag, even though the model still asks for
    // compact mode.
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "compact-mode"));
}

TEST_F(MainWindowTest, TimerColourFollowsCompactModeAlsoDuringABreakTakenFromIt) {
    // ensurePolished applies the style sheet before the palette is read, so the colour reflects
    // the current render.
    const auto colorOf = [this](const char* id) {
        el(id)->ensurePolished();
        return el(id)->palette().color(QPalette::WindowText).name();
    };
    struct Case {
        Phase state;
        bool compact;
        const char* expected;
    };
    // The full layout uses timerTextColor and compact mode uses compactTimerTextColor, during a
    // break and outside one alike.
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
        // The break screen is there during a break and in the last seconds before one.
        if (c.state == Phase::Sitting) {
            EXPECT_EQ(colorOf("sitting-timer"), c.expected);
            m.remainingSeconds = 5;
            window->render(m);
        }
        // All three timers must carry the same colour.
        const char* timers[] = {"sitting-timer", "break-timer", "break-enforced-timer"};
        for (const char* id : timers) EXPECT_EQ(colorOf(id), c.expected) << id;
    }
}

// The centre of a check box's indicator, in the box's own coordinates.
QPoint indicatorCentre(QCheckBox* box) {
    // Asks the box's own style for the indicator rectangle, so the sampled point lies inside the
    // square whatever the style.
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

// The dark theme reaches every surface of the full layout: the timer cards are dark with a light
// default timer colour, the check boxes are dark squares; the light theme keeps them light.
TEST_F(MainWindowTest, TheDarkThemeIsCompleteOnTimerCardsAndCheckBoxes) {
    // Adds an unticked check box to the routine card and shows the card, so the break screen has a
    // check box whose colour can be sampled.
    auto* box = new QCheckBox(QStringLiteral("Drink a full glass of water."));
    window->routineElements().card->layout()->addWidget(box);
    window->routineElements().card->show();
    struct Case {
        const char* theme;
        bool darkCards;
        const char* timerColor;
    };
    // The dark theme gives dark cards and a #f8fafc timer; the light theme gives light cards and a
    // #111827 timer.
    const Case cases[] = {{"dark", true, "#f8fafc"}, {"light", false, "#111827"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        MainViewModel sitting = started();
        sitting.preferences.appTheme = c.theme;
        window->render(sitting);
        QApplication::processEvents();
        auto* card = el("sitting-timer-card");
        const QImage cardImage = card->grab().toImage();
        // Samples a pixel 14 px from the card's left edge at half its height. A lightness under 90
        // counts as dark.
        EXPECT_EQ(lightness(cardImage, 14, card->height() / 2) < 90, c.darkCards);
        el("sitting-timer")->ensurePolished();
        EXPECT_EQ(el("sitting-timer")->palette().color(QPalette::WindowText).name(), c.timerColor);

        // The same theme is rendered as a break, because the break timer card and the check box
        // live on the break screen.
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
    // Only the two theme defaults are swapped: #111827 on a dark surface is drawn as #f8fafc, and
    // #f8fafc on a light surface as #111827. Input case does not matter, and the output is lower
    // case. Any other colour, such as #0f766e, is drawn unchanged on both.
    const Case cases[] = {
        {"#111827", true, "#f8fafc"}, {"#111827", false, "#111827"}, {"#F8FAFC", false, "#111827"},
        {"#f8fafc", true, "#f8fafc"}, {"#0f766e", true, "#0f766e"},  {"#0f766e", false, "#0f766e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(theme::displayTimerColor(QString::fromLatin1(c.stored), c.darkSurface),
                  QString::fromLatin1(c.drawn))
            << c.stored << (c.darkSurface ? " on dark" : " on light");
    }
}

// Nothing jumps: the break screen is centred and keeps its place when the routine card grows,
// the sitting heading keeps its distance from the timer card, and the quit question's buttons
// match.
TEST_F(MainWindowTest, LayoutsStayPutAndBalanced) {
    window->render(started());
    QApplication::processEvents();
    auto* headline = el<QLabel>("sitting-headline");
    // The bottom of the heading's contents and the top of the card are both mapped to window
    // coordinates, so their gap can be compared directly.
    const int textBottom = headline->mapTo(window.get(), headline->contentsRect().bottomLeft()).y();
    const int cardTop = el("sitting-timer-card")->mapTo(window.get(), QPoint(0, 0)).y();
    EXPECT_GE(cardTop - textBottom, 16) << "the heading sits apart from the timer card";

    // The window is resized to full HD so that centring on a large screen can be checked.
    window->resize(1920, 1080);
    window->render(onBreak());
    QApplication::processEvents();
    // On a full HD screen the break content is centred, not hung from the top.
    {
        QWidget* screen = el("break-screen");
        QRect content;
        // Takes the union of the two column rectangles in break-screen coordinates. Its centre
        // must fall within 4 px of the screen's middle, and its top must sit below the first tenth
        // of the height.
        for (const char* id : {"break-lead", "break-routines"}) {
            QWidget* column = el(id);
            content |= QRect(column->mapTo(screen, QPoint(0, 0)), column->size());
        }
        EXPECT_NEAR(content.center().y(), screen->height() / 2, 4)
            << "content from " << content.top() << " to " << content.bottom() << " on a screen "
            << screen->height() << " high";
        EXPECT_GT(content.top(), screen->height() / 10);
    }
    auto* resume = el("resume-btn");
    // Records Resume's position, then adds a 320 px tall widget to the routine card and renders
    // one tick later. Resume must not move.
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
    // The window is made active first, so the quit dialog can show. The callback ignores the
    // answer, because only the buttons' sizes are checked.
    QApplication::setActiveWindow(window.get());
    window->askQuitConfirmation([](bool) {});
    QApplication::processEvents();
    const auto& dialog = window->quitConfirmElements();
    ASSERT_TRUE(dialog.cancelButton->isVisible());
    EXPECT_EQ(dialog.cancelButton->height(), dialog.confirmButton->height());
}

// The countdown changes every second: it repaints the digits that changed, never lays out the
// window again, and still shows exactly what a full repaint shows, centred in its card.
TEST_F(MainWindowTest, TheCountdownRepaintsOnlyTheDigitsThatChanged) {
    struct Case {
        const char* name;
        bool compact;
        QSize size;
    };
    // The same checks run in a compact 280 x 112 window and a full 760 x 670 one.
    for (const Case& c : {Case{"compact", true, {280, 112}}, Case{"full", false, {760, 670}}}) {
        SCOPED_TRACE(c.name);
        window->resize(c.size);
        // The window is shown so that real paints reach the backing store, which is inspected
        // below.
        window->show();
        MainViewModel m = started(54 * 60 + 59);
        m.isCompactMode = c.compact;
        window->render(m);
        QApplication::processEvents();
        auto* timer = el<QLabel>("sitting-timer");
        QWidget* card = el("sitting-timer-card");
        // The timer's rectangle in card coordinates. Its centre must be within 1 px of the card's
        // horizontal centre.
        const QRect inCard = QRect(timer->mapTo(card, QPoint(0, 0)), timer->size());
        EXPECT_LE(std::abs(inCard.center().x() - card->rect().center().x()), 1);

        // As the checks read it, the log counts layout requests on the window and keeps each
        // region painted on the timer.
        PaintAndLayoutLog log(window.get(), timer);
        // Going from 54:59 to 54:58 changes only the last digit.
        m.remainingSeconds -= 1;  // 54:58: one digit
        window->render(m);
        QApplication::processEvents();
        EXPECT_EQ(text("sitting-timer"), "Next break in 54:58");
        EXPECT_EQ(log.layoutRequests, 0);
        // One paint, narrower than a quarter of the timer, shows that only the changed digit was
        // repainted.
        ASSERT_EQ(log.painted.size(), 1);
        EXPECT_LT(log.painted.front().boundingRect().width(), timer->width() / 4)
            << "more than the last digit was repainted";
        // What the backing store now holds is what a full repaint draws.
        QPaintDevice* device = window->backingStore()->paintDevice();
        // The backing store must be an image for the cast below to hold; the ASSERT stops the test
        // otherwise.
        ASSERT_EQ(device->devType(), QInternal::Image);
        const QRect area(timer->mapTo(window.get(), QPoint(0, 0)), timer->size());
        // Both images are converted to RGB32 so that differing pixel formats cannot make equal
        // pictures compare unequal.
        const QImage stored =
            static_cast<QImage*>(device)->copy(area).convertToFormat(QImage::Format_RGB32);
        const QImage full = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(stored, full);
        const QImage drawn = timer->grab().toImage();
        // Counts pixels darker than lightness 128. More than 100 of them proves text was drawn, so
        // the equality above is not two blank areas matching.
        int ink = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) ink += drawn.pixelColor(x, y).lightness() < 128;
        }
        EXPECT_GT(ink, 100) << "no text drawn";
    }
}

TEST_F(MainWindowTest, DarkThemeStylesTheFullLayoutButTheCompactTimerStaysLight) {
    // Each logo is read the first time its theme shows it (a picture, or its name when the
    // picture cannot be read).
    const auto logoRead = [this](const char* id) {
        // A logo counts as read once it has a pixmap, or fallback text when no picture could be
        // loaded.
        return !el<QLabel>(id)->pixmap().isNull() || !el<QLabel>(id)->text().isEmpty();
    };
    EXPECT_TRUE(logoRead("logo-dark"));
    // The white logo is read only when the dark theme first shows it, so the order of these checks
    // matters.
    EXPECT_FALSE(logoRead("logo-white")) << "read before the dark theme was used";
    MainViewModel dark = started();
    dark.preferences.appTheme = "dark";
    window->render(dark);
    EXPECT_TRUE(logoRead("logo-white"));
    EXPECT_TRUE(ui::hasClassFlag(window.get(), "theme-dark"));
    EXPECT_FALSE(ui::hasClassFlag(window.get(), "theme-light"));
    EXPECT_TRUE(hidden("logo-dark"));
    EXPECT_FALSE(hidden("logo-white"));
    QImage full = window->grab().toImage();
    // The pixel at (4, 300) must be darker than lightness 60.
    EXPECT_LT(lightness(full, 4, 300), 60) << "the dark page background";

    // In the dark theme the compact card stays light, above lightness 200 at (30, 100). Its timer
    // uses the given compact colour unchanged.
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

    // A default model brings back the light theme, the dark logo and a page lighter than 230.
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
    // A Leave event is sent first, so the outcome does not depend on where the pointer is when the
    // test starts.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    auto* expand = el<QPushButton>("expand-btn");
    EXPECT_FALSE(window->areCompactControlsRevealed());
    // The unrevealed expand button ignores the mouse but is not hidden, so it stays in the focus
    // chain.
    EXPECT_TRUE(expand->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(expand->isHidden());  // present for the keyboard, just not drawn

    // An Enter event reveals the controls and makes them clickable again; a Leave event hides them
    // again.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(window->areCompactControlsRevealed());
    EXPECT_FALSE(expand->testAttribute(Qt::WA_TransparentForMouseEvents));
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_FALSE(window->areCompactControlsRevealed());

    // The window is made active so setFocus takes effect. Keyboard focus on a control reveals the
    // controls, and moving focus to the window itself conceals them.
    QApplication::setActiveWindow(window.get());
    expand->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(window->areCompactControlsRevealed());
    window->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(window->areCompactControlsRevealed());
}

}  // namespace
