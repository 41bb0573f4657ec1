/*
 * Tests the onboarding setup in two layers: pure rules and the live wizard. The pure rules map
 * four choices (routine, tone, voice and strictness) to Preferences and back, and turn a requested
 * step into what the four-step wizard shows. The OnboardingWizard widget is driven through a
 * Session of callbacks. The WizardTest fixture wires that Session to its own members: preferences
 * and the completed flag are read when called, voice availability is switchable, and each finish
 * is recorded, with nullopt meaning the setup was skipped. The widget tests cover opening rules,
 * building the dialog on open and releasing it on close, and keyboard handling: Escape, Enter and
 * Tab trapping. They also cover the slide-and-fade animation between steps.
 */
#include "main_window/onboarding_wizard.h"
#include "ui_common/class_flag.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::main_window;

namespace {

// ---- rules ----------------------------------------------------------------------------------

TEST(OnboardingRules, GentleCalmStrictBuildsThePresetValues) {
    // As the checks read it, the fields are, in order: routine, tone, voice and the strict flag.
    // The "gentle" tone sets a soft chime at 62 and the recovery mode. The "calm" voice sets a
    // female voice at rate 92 and volume 78, with the intro read aloud.
    OnboardingSelections s{"routines.eyes", "gentle", "calm", true};
    const model::Preferences p = buildOnboardingPreferences(model::Preferences{}, s);
    EXPECT_EQ(p.preferredBreakRoutine, "routines.eyes");
    EXPECT_EQ(p.breakReminderSound, "soft-chime");
    EXPECT_EQ(p.breakReminderVolumePercent, 62);
    EXPECT_EQ(p.smartBreakPersonalizationMode, "recovery");
    EXPECT_TRUE(p.smartBreakPersonalizationEnabled);
    EXPECT_TRUE(p.voiceGuidanceEnabled);
    EXPECT_TRUE(p.voiceGuidanceAutoReadBreakIntro);
    EXPECT_EQ(p.voiceGuidancePreferredGender, "female");
    EXPECT_EQ(p.voiceGuidanceRatePercent, 92);
    EXPECT_EQ(p.voiceGuidanceVolumePercent, 78);
    EXPECT_TRUE(p.strictMode);
}

TEST(OnboardingRules, PresetsOfEveryToneAndVoice) {
    // The current preferences hold distinct values, so the test can show which fields each preset
    // overwrites and which it keeps.
    model::Preferences current;
    current.smartBreakPersonalizationEnabled = false;
    current.voiceGuidanceEnabled = true;
    current.voiceGuidancePreferredGender = "male";
    current.voiceGuidanceRatePercent = 120;
    current.voiceGuidanceVolumePercent = 40;
    current.voiceGuidanceAutoReadBreakIntro = false;
    current.sittingIntervalMinutes = 42;
    struct Case {
        const char* tone;
        const char* voice;
        const char* sound;
        int soundVolume;
        const char* mode;
        bool voiceOn;
        const char* gender;
        int rate;
        int voiceVolume;
        bool autoRead;
    };
    // An unknown tone such as "nonsense" falls back to the balanced values. "off" and the unknown
    // "whisper" both turn guidance off while keeping the current gender, rate, volume and
    // auto-read. "steady" sets male at 94 and 82; "neutral" sets any at 96 and 85.
    const std::vector<Case> cases = {
        {"balanced", "off", "double-ping", 70, "balanced", false, "male", 120, 40, false},
        {"focused", "steady", "bell", 76, "challenge", true, "male", 94, 82, true},
        {"nonsense", "neutral", "double-ping", 70, "balanced", true, "any", 96, 85, true},
        {"gentle", "whisper", "soft-chime", 62, "recovery", false, "male", 120, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tone) + "/" + c.voice);
        const model::Preferences p =
            buildOnboardingPreferences(current, {"unknown", c.tone, c.voice, false});
        // The unknown routine "unknown" becomes "auto".
        EXPECT_EQ(p.preferredBreakRoutine, "auto");
        EXPECT_EQ(p.breakReminderSound, c.sound);
        EXPECT_EQ(p.breakReminderVolumePercent, c.soundVolume);
        EXPECT_EQ(p.smartBreakPersonalizationMode, c.mode);
        EXPECT_EQ(p.voiceGuidanceEnabled, c.voiceOn);
        EXPECT_EQ(p.voiceGuidancePreferredGender, c.gender);
        EXPECT_EQ(p.voiceGuidanceRatePercent, c.rate);
        EXPECT_EQ(p.voiceGuidanceVolumePercent, c.voiceVolume);
        EXPECT_EQ(p.voiceGuidanceAutoReadBreakIntro, c.autoRead);
        EXPECT_EQ(p.sittingIntervalMinutes, 42) << "other preferences are kept";
    }
}

TEST(OnboardingRules, ChoicesOpenFromThePreferences) {
    model::Preferences p;
    // Default preferences open as auto, balanced, voice off and standard. Reading back, challenge
    // becomes the focused tone, recovery becomes gentle, an enabled male voice becomes steady, and
    // "any" becomes neutral.
    EXPECT_EQ(selectionsFromPreferences(p), (OnboardingSelections{"auto", "balanced", "off", false}));
    p.preferredBreakRoutine = "routines.mobility";
    p.smartBreakPersonalizationMode = "challenge";
    p.voiceGuidanceEnabled = true;
    p.voiceGuidancePreferredGender = "male";
    p.strictMode = true;
    EXPECT_EQ(selectionsFromPreferences(p),
              (OnboardingSelections{"routines.mobility", "focused", "steady", true}));
    p.voiceGuidancePreferredGender = "any";
    p.smartBreakPersonalizationMode = "recovery";
    EXPECT_EQ(selectionsFromPreferences(p).voice, "neutral");
    EXPECT_EQ(selectionsFromPreferences(p).tone, "gentle");
}

TEST(OnboardingRules, StepsClampAndSlideFromTheSideTheyComeFrom) {
    struct Case {
        double requested;
        int previous;
        int step;
        const char* label;
        bool back;
        const char* apply;
        bool fromRight;
    };
    // The step is clamped to 0..3 and dropped to a whole number, so 1.9 becomes step 1 and -2
    // becomes 0. Back is enabled from step 1 on, and the last step reads "Save and start". A step
    // slides from the right when it is not below the previous one: 2 after 2 does, 1 after 3 does
    // not.
    const std::vector<Case> cases = {
        {0, 0, 0, "Step 1 of 4", false, "Next", true},
        {3, 0, 3, "Step 4 of 4", true, "Save and start", true},
        {1.9, 3, 1, "Step 2 of 4", true, "Next", false},
        {9, 1, 3, "Step 4 of 4", true, "Save and start", true},
        {-2, 2, 0, "Step 1 of 4", false, "Next", false},
        {2, 2, 2, "Step 3 of 4", true, "Next", true},
    };
    for (const Case& c : cases) {
        const OnboardingStepView v = onboardingStep(c.requested, c.previous);
        EXPECT_EQ(v.step, c.step) << c.requested;
        EXPECT_EQ(v.label, QLatin1String(c.label));
        EXPECT_EQ(v.backEnabled, c.back);
        EXPECT_EQ(v.applyText, QLatin1String(c.apply));
        EXPECT_EQ(v.slideFromRight, c.fromRight) << c.requested << " from " << c.previous;
    }
    EXPECT_EQ(voiceHint("steady"),
              "Effect: Enables a steadier pacing profile with male voice preference.");
    EXPECT_EQ(strictnessHint(true),
              "Effect: Strict mode blocks quit/settings shortcuts during active breaks.");
}

// ---- the wizard -------------------------------------------------------------------------------

struct WizardTest : ::testing::Test {
    // The page stands in for the main window that the wizard is created on. Its size matches the
    // app's default window.
    QWidget page;
    model::Preferences preferences;
    bool completed = false;
    bool voiceAvailable = true;
    // Each finish call is recorded: nullopt for a skip, the chosen preferences for a save.
    std::vector<std::optional<model::Preferences>> finishes;
    OnboardingWizard* wizard = nullptr;

    void SetUp() override {
        page.resize(760, 670);
        OnboardingWizard::Session session;
        // Each callback captures this, so a test can change preferences, completed or
        // voiceAvailable after SetUp and the wizard sees the new values when it calls.
        session.preferences = [this]() -> const model::Preferences& { return preferences; };
        session.completed = [this]() { return completed; };
        session.voiceAvailable = [this](const std::string&) { return voiceAvailable; };
        session.finish = [this](std::optional<model::Preferences> chosen) {
            finishes.push_back(std::move(chosen));
        };
        wizard = new OnboardingWizard(&page, session);
        page.show();
        // The page is made active so focus checks and key clicks reach the wizard's widgets.
        QApplication::setActiveWindow(&page);
    }
    template <typename T>
    T* find(const char* id) {
        T* w = page.findChild<T*>(QString::fromLatin1(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    QString text(const char* id) { return find<QLabel>(id)->text(); }
    QPushButton* dot(int step) {
        for (auto* b : page.findChildren<QPushButton*>()) {
            // Step dots and step panels are found by a dynamic property holding their step index.
            // Each lookup returns null when none matches.
            if (b->property("data-premium-onboarding-step-dot") == step) return b;
        }
        return nullptr;
    }
    QWidget* panel(int step) {
        for (auto* w : page.findChildren<QWidget*>()) {
            if (w->property("data-premium-onboarding-step") == step) return w;
        }
        return nullptr;
    }
};

// The page carries the dialog-open flag while the wizard is open, and focus starts on the routine
// choice.
TEST_F(WizardTest, AFreshInstallationOpensOnTheDefaults) {
    wizard->open(false);
    EXPECT_TRUE(wizard->isOpen());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(find<QComboBox>("premium-onboarding-routine-input")->currentText(), "Auto (recommended)");
    EXPECT_EQ(find<QComboBox>("premium-onboarding-tone-input")->currentText(), "Balanced");
    EXPECT_EQ(find<QComboBox>("premium-onboarding-voice-input")->currentText(), "Voice off");
    EXPECT_EQ(find<QComboBox>("premium-onboarding-strictness-input")->currentText(), "Standard");
    EXPECT_EQ(text("premium-onboarding-step-label"), "Step 1 of 4");
    EXPECT_EQ(text("premium-onboarding-routine-hint"),
              "Effect: Coach auto-selects the next routine from your recent completion history.");
    EXPECT_FALSE(find<QPushButton>("premium-onboarding-back-btn")->isEnabled());
    EXPECT_TRUE(ui::hasClassFlag(&page, "dialog-open"));
    EXPECT_EQ(QApplication::focusWidget(), find<QComboBox>("premium-onboarding-routine-input"));
}

TEST_F(WizardTest, ACompletedSetupOpensOnlyWhenAskedFor) {
    completed = true;
    // open(false) stays closed once setup is completed; open(true) opens it anyway.
    wizard->open(false);
    EXPECT_FALSE(wizard->isOpen());
    wizard->open(true);
    EXPECT_TRUE(wizard->isOpen());
}

TEST_F(WizardTest, EscapeSkipsKeepingThePreferences) {
    wizard->open(false);
    wizard->next();
    wizard->next();
    ASSERT_EQ(wizard->step(), 2);
    // Escape goes to whichever widget the wizard focused on step 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_FALSE(finishes[0].has_value()) << "skipped: nothing applied";
    EXPECT_FALSE(wizard->isOpen());
    EXPECT_FALSE(ui::hasClassFlag(&page, "dialog-open"));
}

// The setup's widgets exist only while it is open: a day that never opens it pays nothing for
// them, and one that opens it twice gets a fresh dialog each time.
TEST_F(WizardTest, TheDialogIsBuiltWhenItOpensAndLetGoWhenItCloses) {
    // Counts the dialogs by object name. The wizard must have no widget children before it opens
    // and after it closes.
    const auto dialogs = [this] {
        return page.findChildren<QWidget*>(QStringLiteral("premium-onboarding-dialog")).size();
    };
    EXPECT_EQ(dialogs(), 0) << "nothing built before the setup opens";
    EXPECT_TRUE(wizard->findChildren<QWidget*>().isEmpty());
    for (int round = 0; round < 2; ++round) {
        wizard->open(true);
        ASSERT_EQ(dialogs(), 1) << "round " << round;
        EXPECT_EQ(find<QPushButton>("premium-onboarding-apply-btn")->text(), "Next");
        QTest::mouseClick(find<QPushButton>("premium-onboarding-skip-btn"), Qt::LeftButton);
        ASSERT_EQ(finishes.size(), static_cast<std::size_t>(round + 1));
        // A released dialog remains a child until the posted DeferredDelete events run, so they
        // are flushed before counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialogs(), 0) << "round " << round << ": the dialog is let go";
        EXPECT_TRUE(wizard->findChildren<QWidget*>().isEmpty()) << "round " << round;
    }
    // Asked about while closed, it answers from the preferences and changes nothing.
    wizard->refreshStatus();
    wizard->next();
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(WizardTest, UnavailableVoiceShowsTheSavedProfileDisabledAndKeepsItsPreset) {
    voiceAvailable = false;
    preferences.voiceGuidanceEnabled = true;
    preferences.voiceGuidancePreferredGender = "male";
    wizard->open(false);
    auto* voice = find<QComboBox>("premium-onboarding-voice-input");
    EXPECT_FALSE(voice->isEnabled());
    // The saved enabled male voice reads back as "Steady guide", even though the choice is
    // disabled.
    EXPECT_EQ(voice->currentText(), "Steady guide");
    EXPECT_EQ(text("premium-onboarding-status"),
              "Voice guidance is unavailable on this system right now. You can still finish setup "
              "and change this later.");
    wizard->goToStep(3);
    wizard->next();
    ASSERT_EQ(finishes.size(), 1u);
    ASSERT_TRUE(finishes[0].has_value());
    // Rate 94 and volume 82 are the steady preset's values, which are still applied while voice is
    // unavailable.
    EXPECT_EQ(finishes[0]->voiceGuidanceRatePercent, 94);
    EXPECT_EQ(finishes[0]->voiceGuidanceVolumePercent, 82);
}

TEST_F(WizardTest, EnterOnAChoiceAtTheLastStepSaves) {
    wizard->open(false);
    // The strictness choice at index 1 is the one that yields strictMode true.
    find<QComboBox>("premium-onboarding-strictness-input")->setCurrentIndex(1);
    dot(3)->click();
    auto* strictness = find<QComboBox>("premium-onboarding-strictness-input");
    // Clicking the last dot moves focus to that step's choice, so Enter lands on a combo box.
    ASSERT_EQ(QApplication::focusWidget(), strictness);
    QTest::keyClick(strictness, Qt::Key_Return);
    ASSERT_EQ(finishes.size(), 1u);
    ASSERT_TRUE(finishes[0].has_value());
    EXPECT_TRUE(finishes[0]->strictMode);
    EXPECT_FALSE(wizard->isOpen());
}

TEST_F(WizardTest, EnterOnAButtonIsLeftToThatButton) {
    wizard->open(false);
    wizard->next();
    auto* back = find<QPushButton>("premium-onboarding-back-btn");
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Return);
    // The button is pressed by the app-wide Enter handling, not by the wizard: Enter on it is no
    // "Next".
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_TRUE(finishes.empty());
}

TEST_F(WizardTest, TheFourthDotSlidesInFromTheRightAndBackComesFromTheLeft) {
    wizard->open(false);
    dot(3)->click();
    EXPECT_EQ(wizard->step(), 3);
    EXPECT_EQ(find<QPushButton>("premium-onboarding-apply-btn")->text(), "Save and start");
    EXPECT_TRUE(ui::hasClassFlag(dot(3), "is-active"));
    EXPECT_TRUE(panel(3)->isVisibleTo(&page));
    EXPECT_FALSE(panel(0)->isVisibleTo(&page));
    EXPECT_TRUE(wizard->slidesFromRight());
    // Jumping from step 0 to step 3 counts as forward, so the panel starts offset to the right and
    // fully transparent.
    EXPECT_EQ(panel(3)->x(), OnboardingWizard::kSlideOffsetPx) << "starts 12 px to the right";
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel(3)->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.0);
    // The slide is moved straight to its end time, so the final position and opacity are checked
    // without waiting.
    wizard->slide()->setCurrentTime(OnboardingWizard::kSlideMs);
    EXPECT_EQ(panel(3)->x(), 0);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);

    wizard->back();
    EXPECT_FALSE(wizard->slidesFromRight());
    // Going from step 3 to step 2 is backward, so the panel starts at the negative offset.
    EXPECT_EQ(panel(2)->x(), -OnboardingWizard::kSlideOffsetPx);
}

TEST_F(WizardTest, TabStaysInsideTheDialog) {
    auto* outside = new QPushButton(QStringLiteral("Start day"), &page);
    outside->show();
    wizard->open(false);
    QSet<QWidget*> visited;
    // Twelve Tab presses run through the dialog's controls. A button on the page outside the
    // dialog is never reached, and the apply button is.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.insert(QApplication::focusWidget());
    }
    EXPECT_FALSE(visited.contains(outside));
    EXPECT_TRUE(visited.contains(find<QPushButton>("premium-onboarding-apply-btn")));
}

}  // namespace
