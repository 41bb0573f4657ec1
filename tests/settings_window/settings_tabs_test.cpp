// Each settings tab on its own: given preferences it shows them, and a user's edit reports a
// change that, merged over those preferences, alters exactly the edited preference.
#include "settings_fixture.h"
#include "settings_window/general_tab.h"
#include "settings_window/layout_tab.h"
#include "settings_window/settings_widgets.h"
#include "settings_window/sound_tab.h"
#include "support/voice_fakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::settings_window;
using namespace quorvel::testing;

namespace {

// The ways edit() drives a control. Type sets a NumberField's text and then emits editingFinished;
// Click clicks a button; Choose selects the combo entry whose data equals the input and emits
// activated; Pick gives a colour to a ColorSwatch.
enum class Edit { Type, Click, Choose, Pick };

// One row of the table test. The preferences JSON is rendered into all three tabs, the control is
// found under host by object name, its shown value is compared, and after the edit the single
// reported change must change exactly key to value.
struct TabCase {
    const char* name;
    const char* preferences;  // what the tabs are given
    const char* control;      // the element shown and edited
    // Compared with shownBy()'s string; for example, a ticked checkbox must read "on".
    QString shown;            // its value: a field's text, "on"/"off", a choice's data, a colour
    Edit edit;
    QString input;      // what is typed, chosen or picked (nothing for a click)
    const char* key;    // the preference the edit changes...
    model::Json value;  // ...and its new value
};

// All three tabs are children of one host widget, so control() finds any element by object name
// whichever tab owns it. Every tab's changed signal feeds the same record list.
class TabsTest : public SettingsTest {
protected:
    // The preferences last rendered. The update checker's and sound tab's callbacks return them,
    // so those parts read the same values the tabs show.
    model::Preferences shownPreferences = model::DEFAULT_PREFERENCES;
    RecordingSpeech speech;
    QWidget host;
    GeneralTab* general = nullptr;
    SoundTab* sound = nullptr;
    LayoutTab* layout = nullptr;
    std::vector<model::Json> changes;
    // Counts reminderInputsEdited signals from the general and sound tabs; a test resets it before
    // each edit.
    int reminderRuns = 0;
    // How often the reminder rules had run when each change was reported.
    std::vector<int> reminderRunsAtChange;

    void SetUp() override {
        SettingsTest::SetUp();
        UpdateChecker::Services updates;
        updates.scheduler = &clock;
        updates.clock = &clock;
        updates.runningVersion = QStringLiteral("0.5.1");
        // The update checker reads the rendered preferences; the saves it makes are discarded by
        // the empty saveSilently.
        updates.preferences = [this]() { return shownPreferences; };
        updates.saveSilently = [](const model::Preferences&) {};
        general = new GeneralTab(std::move(updates), &host);
        sound = new SoundTab(clock,
                             {.bridge = client(),
                              .speech = &speech,
                              .saved = [this]() { return shownPreferences; },
                              .current = [this]() { return shownPreferences; }},
                             &host);
        layout = new LayoutTab(clock, &host);
        // Stores each reported change together with the reminder run count at that moment. This
        // lets a test tell whether the reminder rules ran before the change was reported or after
        // it.
        const auto record = [this](const model::Json& change) {
            changes.push_back(change);
            reminderRunsAtChange.push_back(reminderRuns);
        };
        QObject::connect(general, &GeneralTab::changed, &host, record);
        QObject::connect(sound, &SoundTab::changed, &host, record);
        QObject::connect(layout, &LayoutTab::changed, &host, record);
        // Only the general and sound tabs are connected to the reminder counter; the layout tab is
        // not.
        QObject::connect(general, &GeneralTab::reminderInputsEdited, &host,
                         [this]() { ++reminderRuns; });
        QObject::connect(sound, &SoundTab::reminderInputsEdited, &host,
                         [this]() { ++reminderRuns; });
    }

    // The JSON is normalised over the defaults, so any key it leaves out takes its default value;
    // renderAll("{}") shows the defaults. The result is stored first, because the tabs' callbacks
    // read shownPreferences.
    void renderAll(const char* json) {
        shownPreferences =
            model::normalizePreferences(model::Json::parse(json), model::DEFAULT_PREFERENCES);
        general->render(shownPreferences);
        sound->render(shownPreferences);
        layout->render(shownPreferences);
    }

    // Searches every descendant of host by object name; returns null when no widget has that id.
    QWidget* control(const char* id) { return host.findChild<QWidget*>(QString::fromLatin1(id)); }

    // Turns a control's state into the text the cases compare. Any widget type not listed gives
    // "?", which matches no case.
    static QString shownBy(QWidget* widget) {
        if (auto* swatch = qobject_cast<ColorSwatch*>(widget)) return swatch->colorName();
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            return box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        }
        if (auto* choice = qobject_cast<QComboBox*>(widget))
            return choice->currentData().toString();
        if (auto* field = qobject_cast<NumberField*>(widget)) return field->text();
        return QStringLiteral("?");
    }

    // The ASSERT macros return only from this void helper, so after a failed assert the calling
    // test goes on to its own checks of changes.
    static void edit(QWidget* widget, Edit how, const QString& input) {
        switch (how) {
            case Edit::Type: {
                auto* field = qobject_cast<NumberField*>(widget);
                ASSERT_NE(field, nullptr);
                field->setText(input);
                // setText is followed by an explicit editingFinished, which is what commits the
                // typed value in these tests.
                emit field->editingFinished();
                break;
            }
            case Edit::Click:
                qobject_cast<QAbstractButton*>(widget)->click();
                break;
            case Edit::Choose: {
                auto* choice = qobject_cast<QComboBox*>(widget);
                ASSERT_NE(choice, nullptr);
                const int index = choice->findData(input);
                // findData returns -1 when no entry carries the input as its data; the message
                // prints the input.
                ASSERT_GE(index, 0) << input.toStdString();
                choice->setCurrentIndex(index);
                // setCurrentIndex does not emit activated, the signal QComboBox sends for a user's
                // choice, so it is emitted here.
                emit choice->activated(index);
                break;
            }
            case Edit::Pick:
                qobject_cast<ColorSwatch*>(widget)->pick(QColor(input));
                break;
        }
    }
};

TEST_F(TabsTest, EachTabShowsItsPreferencesAndReportsAnEditAsThatPreferenceAlone) {
    const TabCase cases[] = {
        {"sitting interval", R"({"sittingIntervalMinutes": 45})", "sitting-interval-input", "45",
         Edit::Type, "50", "sittingIntervalMinutes", 50},
        {"break length", R"({"breakLengthMinutes": 7})", "break-length-input", "7", Edit::Type, "9",
         "breakLengthMinutes", 9},
        {"coach mode", R"({"smartBreakPersonalizationMode": "recovery"})",
         "smart-break-personalization-mode-input", "recovery", Edit::Choose, "challenge",
         "smartBreakPersonalizationMode", "challenge"},
        {"early break threshold",
         R"({"manualBreakStartEnabled": true, "manualBreakStartThresholdMinutes": 5})",
         "manual-break-start-threshold-input", "5", Edit::Type, "6",
         "manualBreakStartThresholdMinutes", 6},
        {"strict mode",
         R"({"strictMode": true})",
         "strict-mode-input",
         "on",
         Edit::Click,
         {},
         "strictMode",
         false},
        {"motivation",
         R"({"breakMotivationEnabled": false})",
         "break-motivation-enabled-input",
         "off",
         Edit::Click,
         {},
         "breakMotivationEnabled",
         true},
        {"daily update check",
         R"({"updateAutoCheckEnabled": true})",
         "update-auto-check-enabled-input",
         "on",
         Edit::Click,
         {},
         "updateAutoCheckEnabled",
         false},
        {"reminder sound", R"({"breakReminderSound": "bell"})", "break-reminder-sound-input",
         "bell", Edit::Choose, "soft-chime", "breakReminderSound", "soft-chime"},
        {"reminder volume", R"({"breakReminderVolumePercent": 40})", "break-reminder-volume-input",
         "40", Edit::Type, "55", "breakReminderVolumePercent", 55},
        {"voice engine", R"({"voiceGuidanceEngine": "system"})", "voice-guidance-engine-input",
         "system", Edit::Choose, "offline_piper", "voiceGuidanceEngine", "offline_piper"},
        {"dark theme",
         R"({"appTheme": "dark"})",
         "theme-dark-input",
         "on",
         Edit::Click,
         {},
         "appTheme",
         "light"},
        {"home timer colour", R"({"timerTextColor": "#112233"})", "timer-color-input", "#112233",
         Edit::Pick, "#445566", "timerTextColor", "#445566"},
    };
    // Each case renders its own preferences first. The check that follows also confirms that
    // rendering reports no change.
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        renderAll(c.preferences);
        EXPECT_TRUE(changes.empty()) << "showing preferences reports no change";
        QWidget* widget = control(c.control);
        ASSERT_NE(widget, nullptr) << c.control;
        EXPECT_EQ(shownBy(widget), c.shown);

        edit(widget, c.edit, c.input);
        ASSERT_EQ(changes.size(), 1u);
        // The expected result is the full rendered preferences with only the edited key replaced.
        // For the sitting interval case, 45 becomes 50 and every other key stays as rendered, so a
        // change that also touches another key fails the comparison.
        model::Json expected = model::toJson(shownPreferences);
        expected[c.key] = c.value;
        EXPECT_EQ(model::toJson(model::mergePreferences(shownPreferences, changes.back())),
                  expected);
        // Cleared so the next case's size check counts only its own change.
        changes.clear();
    }
}

// Each colour button reports both timer colours in one change. The home button copies #112233 to
// both, the compact button copies #445566 to both, and the reset button sets both to #111827.
TEST_F(TabsTest, TheColourButtonsReportBothTimerColours) {
    struct Case {
        const char* button;
        const char* timer;
        const char* compact;
    };
    const Case cases[] = {
        {"layout-use-home-color-btn", "#112233", "#112233"},
        {"layout-use-compact-color-btn", "#445566", "#445566"},
        {"layout-reset-timer-colors-btn", "#111827", "#111827"},  // the light theme's ink
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Rendered again for each case, so the preferences are the same before every click.
        renderAll(R"({"appTheme": "light", "timerTextColor": "#112233",
                      "compactTimerTextColor": "#445566"})");
        qobject_cast<QPushButton*>(control(c.button))->click();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes.back()["timerTextColor"], c.timer);
        EXPECT_EQ(changes.back()["compactTimerTextColor"], c.compact);
        // Each button also writes a message into the colour status label.
        EXPECT_FALSE(qobject_cast<QLabel*>(control("layout-color-status"))->text().isEmpty());
        changes.clear();
    }
}

// Edits to controls the reminder rules read run those rules once before the change is reported;
// the other edits run them zero times. Every edit starts from the defaults rendered once here.
TEST_F(TabsTest, EditsTheReminderRulesReadRunThemBeforeTheChange) {
    renderAll("{}");
    const struct {
        const char* control;
        Edit edit;
        QString input;
        int runs;
    } cases[] = {
        {"sitting-interval-input", Edit::Type, "40", 1},
        {"break-reminder-count-input", Edit::Type, "2", 1},
        {"break-reminder-enabled-input", Edit::Click, {}, 1},
        {"break-reminder-sound-input", Edit::Choose, "custom", 1},
        {"break-length-input", Edit::Type, "8", 0},
        {"strict-mode-input", Edit::Click, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        reminderRuns = 0;
        edit(control(c.control), c.edit, c.input);
        ASSERT_EQ(changes.size(), 1u);
        // The count captured when the change arrived must already equal the final count, so the
        // rules ran before the change was reported.
        EXPECT_EQ(reminderRunsAtChange.back(), c.runs);
        EXPECT_EQ(reminderRuns, c.runs);
        changes.clear();
    }
}

TEST_F(TabsTest, TheReminderRulesGovernTheSoundControls) {
    renderAll(R"({"breakReminderSound": "custom"})");
    // The general tab's reminder fields are completed by the sound tab. A custom sound is chosen,
    // but no file is held.
    ReminderFields fields = general->reminderFields();
    sound->addReminderFields(fields);
    EXPECT_TRUE(fields.customSoundSelected);
    EXPECT_FALSE(fields.customSoundHeld);

    ReminderEditorResult off;
    off.soundControlsEnabled = false;
    off.removeCustomSoundEnabled = false;
    off.customSoundStatus =
        QStringLiteral("Custom sound selected. Upload an audio file to enable it.");
    // A result that disables the sound controls disables all five listed controls and shows its
    // status text.
    sound->showReminderRules(off);
    for (const char* id : {"break-reminder-sound-input", "break-reminder-custom-file-input",
                           "break-reminder-volume-range-input", "break-reminder-volume-input",
                           "break-reminder-clear-custom-btn"}) {
        EXPECT_FALSE(control(id)->isEnabled()) << id;
    }
    EXPECT_EQ(qobject_cast<QLabel*>(control("break-reminder-custom-status"))->text(),
              *off.customSoundStatus);

    // A default result enables the controls again. With no status given, the label shows the text
    // for when no custom sound is uploaded.
    sound->showReminderRules(ReminderEditorResult{});
    EXPECT_TRUE(control("break-reminder-volume-input")->isEnabled());
    EXPECT_EQ(qobject_cast<QLabel*>(control("break-reminder-custom-status"))->text(),
              "No custom reminder sound uploaded.");
}

TEST_F(TabsTest, TheGeneralTabAsksForTheBypassResetAndTheQuickSetup) {
    renderAll("{}");
    int resets = 0;
    int replays = 0;
    QObject::connect(general, &GeneralTab::resetBypassRequested, &host, [&resets]() { ++resets; });
    QObject::connect(general, &GeneralTab::replayQuickSetupRequested, &host,
                     [&replays]() { ++replays; });
    auto* reset = qobject_cast<QPushButton*>(control("reset-bypass-counter-btn"));
    // The reset button starts disabled; clicking a disabled button does nothing, so the single
    // reset counted below shows that showing the count of 3 enabled it.
    EXPECT_FALSE(reset->isEnabled());
    general->showBypassAttempts(3);
    EXPECT_EQ(qobject_cast<QLabel*>(control("strict-mode-bypass-attempts"))->text(),
              "Blocked strict-mode bypass attempts: 3");
    reset->click();
    qobject_cast<QPushButton*>(control("replay-onboarding-btn"))->click();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(replays, 1);
    // These two buttons only emit their own request signals and never report a preference change.
    EXPECT_TRUE(changes.empty());
}

}  // namespace
