/*
 * Tests the settings page's general, reminder, layout, volume, newsletter, accessibility and
 * update behaviour on a PageTest page. Each test writes the preferences document and opens the
 * page. It drives widgets by clicking, typing or commit(), which sets a field's text and emits
 * editingFinished. It then checks the stored preferences and the widget texts and states.
 * relayout() follows each tab or size change because the page is never shown here. Timed status
 * messages are moved on with the fixture clock, and network checks use a LoopbackHttpServer.
 */
#include "settings_page_fixture.h"
#include "support/accessibility_tree.h"
#include "support/loopback_http_server.h"
#include "ui_common/class_flag.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

using namespace quorvel;
using namespace quorvel::settings_window;
using namespace quorvel::testing;

namespace {

TEST_F(PageTest, OpensOnGeneralWithTheStoredValuesAndFixedHeightPanels) {
    writeState(R"({"preferences": {"sittingIntervalMinutes": 45, "strictMode": true},
                   "session": {"strictModeBlockedBypassAttempts": 2}})");
    // The stored interval and strict mode show on open, and the bypass count of 2 enables the
    // reset button while the status line starts empty.
    open();
    EXPECT_EQ(page->activeTab(), "general");
    EXPECT_EQ(find<NumberField>("sitting-interval-input")->text(), "45");
    EXPECT_TRUE(find<QCheckBox>("strict-mode-input")->isChecked());
    EXPECT_EQ(text("strict-mode-bypass-attempts"), "Blocked strict-mode bypass attempts: 2");
    EXPECT_TRUE(find<QPushButton>("reset-bypass-counter-btn")->isEnabled());
    EXPECT_TRUE(text("settings-status").isEmpty());
    // Each of the four tabs is clicked and relaid out, and every panel must be exactly
    // kPanelHeight at the 600 by 820 size set in open().
    for (const char* key : {"general", "sound", "layout", "account"}) {
        find<QPushButton>(("settings-tab-" + std::string(key)).c_str())->click();
        relayout();
        EXPECT_EQ(find<QScrollArea>(("settings-panel-" + std::string(key)).c_str())->height(),
                  SettingsPage::kPanelHeight)
            << key;
    }
    find<QPushButton>("settings-tab-layout")->click();
    EXPECT_EQ(page->activeTab(), "layout");
    // Switching to layout hides the general panel.
    EXPECT_TRUE(find<QScrollArea>("settings-panel-general")->isHidden());

    // A short window shortens every panel alike and keeps the footer inside the window.
    page->resize(600, 640);
    relayout();
    // At 640 high the layout panel falls below kPanelHeight, and the general panel, read after
    // switching back, must get the same height.
    const int layoutHeight = find<QScrollArea>("settings-panel-layout")->height();
    EXPECT_LT(layoutHeight, SettingsPage::kPanelHeight);
    find<QPushButton>("settings-tab-general")->click();
    relayout();
    EXPECT_EQ(find<QScrollArea>("settings-panel-general")->height(), layoutHeight);
    auto* back = find<QPushButton>("back-to-main-btn");
    // mapTo turns the button's bottom edge into page coordinates, which must not pass the page's
    // height.
    EXPECT_LE(back->mapTo(page.get(), QPoint(0, back->height())).y(), page->height());
}

TEST_F(PageTest, OutOfRangeValuesAreSavedNormalisedAndShownSo) {
    writeState(R"({"preferences": {}})");
    open();
    // 200 minutes is stored and shown as 120, and the status line reports the save.
    commit("sitting-interval-input", QStringLiteral("200"));
    EXPECT_EQ(readState()["preferences"]["sittingIntervalMinutes"], 120);
    EXPECT_EQ(find<NumberField>("sitting-interval-input")->text(), "120");
    EXPECT_EQ(text("settings-status"), "Saved");

    // An empty field is normalised to 0.1, and the field is rewritten to show that value.
    commit("break-length-input", QString());
    EXPECT_EQ(readState()["preferences"]["breakLengthMinutes"], 0.1);
    EXPECT_EQ(find<NumberField>("break-length-input")->text(), "0.1");
}

TEST_F(PageTest, AShortSittingIntervalLocksTheEarlyBreakThreshold) {
    writeState(R"({"preferences": {"manualBreakStartThresholdMinutes": 10}})");
    open();
    // A one-minute sitting interval pulls the threshold from the stored 10 down to 1, caps the
    // field's maximum at 1 and stores 1.
    commit("sitting-interval-input", QStringLiteral("1"));
    auto* threshold = find<NumberField>("manual-break-start-threshold-input");
    EXPECT_EQ(threshold->text(), "1");
    EXPECT_EQ(threshold->maximum(), 1);
    EXPECT_EQ(text("manual-break-start-status"),
              "Threshold is locked to 1 minute because your sitting timer is very short.");
    EXPECT_EQ(readState()["preferences"]["manualBreakStartThresholdMinutes"], 1);

    // The click turns the early break off, which disables the threshold field and stores
    // manualBreakStartEnabled false.
    find<QCheckBox>("manual-break-start-enabled-input")->click();
    settle();
    EXPECT_FALSE(threshold->isEnabled());
    EXPECT_EQ(readState()["preferences"]["manualBreakStartEnabled"], false);
}

TEST_F(PageTest, ReminderScheduleFieldsAreRewrittenAndSaved) {
    writeState(R"({"preferences": {}})");
    open();
    // A count of 3 shows lead rows 2 and 3 and keeps row 4 hidden, and the stored extra lead list
    // holds 2 entries, one fewer than the count.
    commit("break-reminder-count-input", QStringLiteral("3"));
    EXPECT_FALSE(find<QWidget>("break-reminder-lead-2-input-row")->isHidden());
    EXPECT_FALSE(find<QWidget>("break-reminder-lead-3-input-row")->isHidden());
    EXPECT_TRUE(find<QWidget>("break-reminder-lead-4-input-row")->isHidden());
    const model::Json prefs = readState()["preferences"];
    EXPECT_EQ(prefs["breakReminderCount"], 3);
    EXPECT_EQ(prefs["breakReminderExtraLeadMinutes"].size(), 2u);

    // Turning reminders off disables the sound and volume controls, yet the count stays stored.
    find<QCheckBox>("break-reminder-enabled-input")->click();
    settle();
    EXPECT_EQ(text("break-reminder-schedule-status"), "Upcoming break reminder is disabled.");
    EXPECT_FALSE(find<QComboBox>("break-reminder-sound-input")->isEnabled());
    EXPECT_FALSE(find<QSlider>("break-reminder-volume-range-input")->isEnabled());
    EXPECT_EQ(readState()["preferences"]["breakReminderCount"], 3) << "still saved from the fields";
}

TEST_F(PageTest, DarkThemeSwitchesDefaultInkOnlyAndColourButtonsSaySo) {
    writeState(R"({"preferences": {"timerTextColor": "#111827", "compactTimerTextColor": "#111827"}})");
    open();
    find<QPushButton>("settings-tab-layout")->click();
    // Dark mode rewrites both timer colours, which held the light default #111827, to the dark
    // default; labels show upper-case hex while the store keeps lower case.
    find<QCheckBox>("theme-dark-input")->click();
    settle();
    EXPECT_TRUE(page->isDark());
    EXPECT_TRUE(ui::hasClassFlag(page.get(), "theme-dark"));
    EXPECT_EQ(text("timer-color-hex-value"), "#F8FAFC");
    EXPECT_EQ(text("compact-timer-color-hex-value"), "#F8FAFC");
    model::Json prefs = readState()["preferences"];
    EXPECT_EQ(prefs["appTheme"], "dark");
    EXPECT_EQ(prefs["timerTextColor"], "#f8fafc");

    // A colour of the user's own is kept when the theme changes.
    find<ColorSwatch>("compact-timer-color-input")->pick(QColor(QStringLiteral("#ff0066")));
    settle();
    find<QCheckBox>("theme-dark-input")->click();
    settle();
    prefs = readState()["preferences"];
    EXPECT_EQ(prefs["timerTextColor"], "#111827");
    EXPECT_EQ(prefs["compactTimerTextColor"], "#ff0066");

    // Copying the compact colour stores #ff0066 for the home timer, and its status clears once the
    // clock moves on by kColorStatusMs.
    find<QPushButton>("layout-use-compact-color-btn")->click();
    settle();
    EXPECT_EQ(text("layout-color-status"), "Home timer now matches Compact timer color.");
    EXPECT_EQ(readState()["preferences"]["timerTextColor"], "#ff0066");
    clock.advance(SettingsPage::kColorStatusMs);
    EXPECT_TRUE(text("layout-color-status").isEmpty());
    // Reset sets both timer colours to the light default, since dark mode is off again.
    find<QPushButton>("layout-reset-timer-colors-btn")->click();
    settle();
    EXPECT_EQ(text("layout-color-status"), "Timer colors reset to the current theme defaults.");
    prefs = readState()["preferences"];
    EXPECT_EQ(prefs["timerTextColor"], "#111827");
    EXPECT_EQ(prefs["compactTimerTextColor"], "#111827");
}

TEST_F(PageTest, VolumeControlsFollowEachOtherAndPreviewSendsTheUnsavedChoice) {
    writeState(R"({"preferences": {"breakReminderVolumePercent": 40}})");
    open();
    auto* slider = find<QSlider>("break-reminder-volume-range-input");
    auto* number = find<NumberField>("break-reminder-volume-input");
    EXPECT_EQ(slider->value(), 40);
    number->setFocus();
    number->selectAll();
    // Typing 150 moves the slider at once to its maximum of 100, while the store keeps 40 until a
    // commit.
    QTest::keyClicks(number, QStringLiteral("150"));
    EXPECT_EQ(slider->value(), 100) << "the slider follows while typing";
    EXPECT_EQ(readState()["preferences"]["breakReminderVolumePercent"], 40) << "not yet committed";
    // One step down from 100 sets the field to 99 and stores it, so a slider move saves where
    // typing alone did not.
    slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
    settle();
    EXPECT_EQ(number->text(), "99");
    EXPECT_EQ(readState()["preferences"]["breakReminderVolumePercent"], 99);

    auto* sound = find<QComboBox>("break-reminder-sound-input");
    // With the custom sound chosen and no file uploaded, preview shows a note and sends no
    // preview-reminder-sound event.
    sound->setCurrentIndex(sound->findData(QStringLiteral("custom")));
    find<QPushButton>("preview-reminder-sound-btn")->click();
    settle();
    EXPECT_EQ(text("break-reminder-custom-status"),
              "Upload a custom sound file before previewing this option.");
    EXPECT_EQ(eventCount("preview-reminder-sound"), 0);
    sound->setCurrentIndex(sound->findData(QStringLiteral("bell")));
    find<QPushButton>("preview-reminder-sound-btn")->click();
    settle();
    ASSERT_EQ(eventCount("preview-reminder-sound"), 1);
    // The preview event carries the combo's current choice and the stored volume of 99.
    EXPECT_EQ(mainEvents.back().payload["sound"], "bell");
    EXPECT_EQ(mainEvents.back().payload["volumePercent"], 99);
}

TEST_F(PageTest, NewsletterRefusesASingleLabelDomainAndReportsTheServer) {
    LoopbackHttpServer server;
    // The server's 201 reply has a blank message, so the success text checked below is the page's
    // own.
    server.setResponse("/v1/newsletter/subscribe", CannedResponse{201, {}, R"({"message": "  "})"});
    open(server.url(QStringLiteral("/")).toString());
    find<QPushButton>("settings-tab-account")->click();
    auto* email = find<QLineEdit>("newsletter-signup-email");
    // me@localhost has no dot after the @, and it is refused before any request is made.
    email->setText(QStringLiteral("me@localhost"));
    find<QPushButton>("newsletter-signup-submit-btn")->click();
    EXPECT_EQ(text("newsletter-signup-status"), "Enter a valid email address.");
    EXPECT_TRUE(server.requests().empty());

    // The spaces around this address do not stop the request, and the submit button stays disabled
    // until the reply arrives.
    email->setText(QStringLiteral(" me@example.org "));
    find<QPushButton>("newsletter-signup-submit-btn")->click();
    EXPECT_FALSE(find<QPushButton>("newsletter-signup-submit-btn")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        return text("newsletter-signup-status") == "Check your inbox to confirm your subscription.";
    }));
    EXPECT_TRUE(find<QPushButton>("newsletter-signup-submit-btn")->isEnabled());
    // The success tone is read from the label's data-tone property.
    EXPECT_EQ(find<QLabel>("newsletter-signup-status")->property("data-tone").toString(), "success");
}

TEST_F(PageTest, EveryFocusableElementIsNamedAndScrollAreasTakeNoTabStops) {
    writeState(R"({"preferences": {}})");
    open();
    // Each helper returns the offending widgets, joined into one string so that a failure prints
    // them; an empty string means there are none.
    EXPECT_EQ(unnamedFocusableElements(page.get()).join(u'\n').toStdString(), "");
    EXPECT_EQ(scrollAreasTakingTabStops(page.get()).join(u' ').toStdString(), "");

    // A button announces its own text; the row's caption describes it.
    QAccessibleInterface* chooser = QAccessible::queryAccessibleInterface(
        find<QPushButton>("break-reminder-custom-file-input"));
    // queryAccessibleInterface can return null, so the test stops here before it reads from the
    // interface.
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->text(QAccessible::Name).toStdString(), "Choose audio file...");
    EXPECT_EQ(chooser->text(QAccessible::Description).toStdString(), "Custom reminder sound");
}

// Opening Settings in a build without the vendor's address shows no failure and no control
// that cannot work; with an address (here the loopback server) the section checks as before.
TEST_F(PageTest, TheUpdateSectionFollowsWhetherTheBuildHasAnAddress) {
    LoopbackHttpServer server;
    // The redirect target names version 0.5.1, the same as the running version, so the check
    // reports the app as up to date.
    server.setResponse("/api/downloads/quorvel/latest",
                       CannedResponse::redirect(302, server.url("/f/quorvel_0.5.1_x64-setup.exe")
                                                         .toEncoded()));
    server.setResponse("/f/quorvel_0.5.1_x64-setup.exe", {200});
    for (const bool withAddress : {false, true}) {
        SCOPED_TRACE(withAddress ? "with an address" : "without an address");
        // Each pass resets the page and rewrites the state, so the second open starts fresh with
        // the new vendor address.
        page.reset();
        writeState(R"({"preferences": {"updateAutoCheckEnabled": true}})");
        // An empty QString is the no-address case.
        vendorBase = withAddress ? server.url().toString() : QString();
        open();
        if (withAddress) {
            ASSERT_TRUE(QTest::qWaitFor([&]() {
                return text("app-update-status").startsWith("You are up to date on v0.5.1.");
            }));
        } else {
            // Without an address, the status points to the system package manager, and the next
            // check makes sure it is not marked as an error.
            EXPECT_EQ(text("app-update-status"),
                      "Running v0.5.1. Updates come from your system's package manager.");
        }
        EXPECT_FALSE(find<QLabel>("app-update-status")->property("is-error").toBool());
        EXPECT_EQ(text("app-update-current-version"), "v0.5.1");
        // The check button and the auto-check box appear only with an address; isVisibleTo is used
        // because the page itself is not shown.
        EXPECT_EQ(find<QPushButton>("check-for-updates-btn")->isHidden(), !withAddress);
        auto* autoCheck = find<QCheckBox>("update-auto-check-enabled-input");
        EXPECT_EQ(autoCheck->isVisibleTo(page.get()), withAddress);
    }
    // Only the pass with an address talks to the server, so both requests come from that single
    // automatic check.
    EXPECT_EQ(server.requests().size(), 2u);  // HEAD to the latest address, then to the file
}

}  // namespace
