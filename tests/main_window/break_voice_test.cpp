/*
 * Tests break read-aloud. presentBreakVoiceRow turns preferences, engine support and routine
 * selection into a button label, enabled flag and status line. BreakVoice speaks either the
 * selected routine or the break message through a VoiceGuide and reports the outcome in the
 * RoutinePlayer's status. BreakVoiceRowView copies the row model into a button and label and wires
 * the button to read-aloud. The fixture joins these over recording fakes and reads their records
 * afterwards.
 */
#include "main_window/break_voice.h"
#include "main_window/break_voice_row_view.h"
#include "support/routine_fakes.h"
#include "support/voice_fakes.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::main_window;
using namespace quorvel::testing;

namespace {

TEST(BreakVoiceRow, ButtonAndStatusFollowPreferencesSupportAndSelection) {
    struct Case {
        const char* label;
        const char* engine;
        bool enabled;
        bool supported;
        bool routineSelected;
        const char* button;
        bool buttonEnabled;
        const char* status;
    };
    // The button text depends only on whether a routine is selected. An unsupported engine's
    // status outranks the disabled-preference status: "system unsupported and off" shows the
    // unavailable message. The offline engine has a status of its own.
    const std::vector<Case> cases = {
        {"on and supported", "system", true, true, false, "Read break aloud", true, ""},
        {"routine selected", "system", true, true, true, "Read selected routine aloud", true, ""},
        {"off", "system", false, true, false, "Read break aloud", false,
         "Enable voice guidance in Settings > Sound."},
        {"system unsupported", "system", true, false, true, "Read selected routine aloud", false,
         "Voice guidance unavailable on this system."},
        {"system unsupported and off", "system", false, false, false, "Read break aloud", false,
         "Voice guidance unavailable on this system."},
        {"offline unsupported", "offline_piper", true, false, false, "Read break aloud", false,
         kOfflineVoiceUnavailableStatus},
        {"offline supported", "offline_piper", true, true, false, "Read break aloud", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model::Preferences p;
        p.voiceGuidanceEnabled = c.enabled;
        p.voiceGuidanceEngine = c.engine;
        // The row is computed from its three inputs alone, with no fixture or widgets.
        const BreakVoiceRowModel row = presentBreakVoiceRow(p, c.supported, c.routineSelected);
        EXPECT_EQ(row.buttonText, QLatin1String(c.button));
        EXPECT_EQ(row.buttonEnabled, c.buttonEnabled);
        EXPECT_EQ(row.status, QLatin1String(c.status));
    }
}

// A break with the routine player and a voice guide over recording stand-ins.
struct BreakVoiceFixture : ::testing::Test {
    VirtualTime time;
    FakeSession session;
    RecordingFeedback feedback;
    RecordingOpener opener;
    RecordingSpeech speech;
    FakeClipPlayer clips;
    PendingSynthesis synthesis;
    // Members are initialised in declaration order, so guide, player and voice must stay below the
    // fakes, clock and session they take.
    guidance::VoiceGuide guide{{&speech, &clips, synthesis.function()}};
    guidance::RoutinePlayer player{
        routineServices(time, session, feedback, opener, true, QStringLiteral(":"))};
    QString quote = QStringLiteral("Good work includes good breaks.");
    int renders = 0;
    // The voice gets a Session view whose callbacks read the fixture when called, so a test can
    // change prefs, inBreak or quote after construction.
    BreakVoice voice{guide, player, sessionView()};

    BreakVoice::Session sessionView() {
        BreakVoice::Session view;
        view.preferences = [this]() -> const model::Preferences& { return session.prefs; };
        view.inBreak = [this]() { return session.inBreak; };
        view.quote = [this]() { return quote; };
        // The attribution is always empty here, so only the quote follows the break message.
        view.attribution = []() { return QString(); };
        // Each render request is only counted; tests check it happened, not what was drawn.
        view.requestRender = [this]() { ++renders; };
        return view;
    }
    // Voice guidance starts enabled in every test, using the default engine in the preferences.
    void SetUp() override { session.prefs.voiceGuidanceEnabled = true; }
    QString lastSpoken() const {
        // Returns an empty string when nothing has been spoken yet.
        return speech.spoken.empty() ? QString() : speech.spoken.back().text;
    }
};

TEST_F(BreakVoiceFixture, ReadAloudSpeaksTheSelectedRoutineAndSaysSo) {
    player.selectRoutine("routines.hydration");
    voice.readAloud();
    // The expected text is the routine's name, its summary and its three numbered steps.
    EXPECT_EQ(lastSpoken(),
              "Hydration. Refuel and reset with water and breathing.. Step 1: Drink a full glass "
              "of water.. Step 2: Stay standing while you drink.. Step 3: Take 3 slow deep "
              "breaths before returning..");
    // displayedStatus puts the routine's name before the status text.
    EXPECT_EQ(player.displayedStatus(), "Hydration: Hydration read aloud.");
    EXPECT_GT(renders, 0);
}

TEST_F(BreakVoiceFixture, ReadAloudWithoutARoutineSpeaksTheBreakMessage) {
    voice.readAloud();
    EXPECT_TRUE(lastSpoken().endsWith(QStringLiteral(" Good work includes good breaks..")));
    // With no routine selected, the status has no routine prefix.
    EXPECT_EQ(player.statusText(), "Break message read aloud.");
}

TEST_F(BreakVoiceFixture, ReadAloudExplainsWhyNothingIsSaid) {
    session.prefs.voiceGuidanceEnabled = false;
    // A disabled preference is reported before any attempt to speak.
    voice.readAloud();
    EXPECT_EQ(player.statusText(), "Enable voice guidance in Settings > Sound to use read-aloud.");

    session.prefs.voiceGuidanceEnabled = true;
    // Enabled but with speech unavailable: a different message, and nothing spoken.
    speech.available = false;
    voice.readAloud();
    EXPECT_EQ(player.statusText(), "Voice guidance could not start on this system.");
    EXPECT_TRUE(speech.spoken.empty());

    session.inBreak = false;
    // The status is cleared first to prove that read-aloud outside a break leaves it untouched.
    player.setStatusText(QString());
    speech.available = true;
    voice.readAloud();
    EXPECT_TRUE(speech.spoken.empty()) << "nothing outside a break";
    EXPECT_TRUE(player.statusText().isEmpty());
}

TEST_F(BreakVoiceFixture, IntroAndAnnouncementsGoThroughTheChosenEngine) {
    // With the offline engine, the intro goes to synthesis rather than to direct speech, and
    // readBreakIntro reports true.
    session.prefs.voiceGuidanceEngine = guidance::kOfflineEngine;
    EXPECT_TRUE(voice.readBreakIntro());
    ASSERT_EQ(synthesis.requests.size(), 1u);
    EXPECT_EQ(synthesis.requests[0].text,
              "Time to stand up. You've been sitting for a while. Take a short break and move. "
              "Good work includes good breaks..");

    voice.announce(QStringLiteral("Step complete. Look away."), 0.9);
    // Completing the pending synthesis with audio bytes turns it into a clip in the fake player.
    synthesis.answer(1, QByteArrayLiteral("wav"));
    ASSERT_EQ(clips.clips.size(), 1u);
    // The clip plays at 0.765 for the 0.9 requested, which is 0.85 × 0.9.
    EXPECT_DOUBLE_EQ(clips.clips.begin()->second.volume, 0.765);

    // stop() must silence every audible clip, not just the speech.
    voice.stop();
    EXPECT_TRUE(clips.audible().empty());
}

TEST_F(BreakVoiceFixture, ViewDrawsTheRowAndPressesReadAloud) {
    // The page owns the button and label; the view only holds the element pointers and the voice.
    QWidget page;
    BreakRoutineElements elements;
    elements.readAloudButton = new QPushButton(&page);
    elements.voiceStatus = new QLabel(&page);
    BreakVoiceRowView view(elements, voice);

    session.prefs.voiceGuidanceEnabled = false;
    view.render();
    EXPECT_FALSE(elements.readAloudButton->isEnabled());
    EXPECT_EQ(elements.voiceStatus->text(), "Enable voice guidance in Settings > Sound.");

    session.prefs.voiceGuidanceEnabled = true;
    player.selectRoutine("routines.eyes");
    view.render();
    EXPECT_TRUE(elements.readAloudButton->isEnabled());
    EXPECT_EQ(elements.readAloudButton->text(), "Read selected routine aloud");
    EXPECT_TRUE(elements.voiceStatus->text().isEmpty());
    // Pressing the drawn button must reach read-aloud, which speaks the selected eyes routine's
    // script.
    elements.readAloudButton->click();
    EXPECT_EQ(lastSpoken(), guidance::routineScript(guidance::getRoutine("routines.eyes")));
}

}  // namespace
