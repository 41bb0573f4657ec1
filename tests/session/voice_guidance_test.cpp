/*
 * Checks, on the shared engine fixture with virtual time, when the engine asks the recording voice
 * for the break intro and when it stops speech. Each intro case writes its own state, starts a
 * fresh engine and runs 55 minutes into a break. The routines status line then shows whether the
 * intro set its text.
 */
#include "session_engine_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::session;
using namespace quorvel::testing;

namespace {

// When the engine asks for the break intro, and when it silences speech.
TEST_F(EngineTest, TheBreakIntroIsReadWhenVoiceAndAutoReadAreOn) {
    struct Case {
        const char* label;
        const char* preferences;
        bool introStarts;
        const char* statusBefore;
        int intros;
        const char* statusAfter;
    };
    // The status gets the intro's text only when it was empty and the voice reports that the intro
    // started. A refused intro is still asked for once.
    const std::vector<Case> cases = {
        {"on", R"({"voiceGuidanceEnabled": true})", true, "", 1, "Break intro read aloud."},
        {"status already set", R"({"voiceGuidanceEnabled": true})", true, "Eyes: look away", 1,
         "Eyes: look away"},
        {"intro refused", R"({"voiceGuidanceEnabled": true})", false, "", 1, ""},
        {"auto-read off",
         R"({"voiceGuidanceEnabled": true, "voiceGuidanceAutoReadBreakIntro": false})", true, "",
         0, ""},
        {"voice off", R"({"voiceGuidanceEnabled": false})", true, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeState(completedState(c.preferences));
        // A fresh recorder for each case keeps counts from earlier cases from carrying over.
        voice = RecordingVoice{};
        voice.introStarts = c.introStarts;
        startEngine();
        engine->startDay();
        routines.status = QString::fromUtf8(c.statusBefore);
        advance(55 * 60 * 1000);
        ASSERT_TRUE(engine->isBreak());
        EXPECT_EQ(voice.intros, c.intros);
        EXPECT_EQ(routines.status, QString::fromUtf8(c.statusAfter));
        engine.reset();
    }
}

// Stops are compared with snapshots, since starting the engine may already stop speech. An update
// that keeps voice on stops nothing.
TEST_F(EngineTest, SpeechStopsOnStartOfDayResumeVoiceOffAndQuit) {
    writeState(completedState(R"({"voiceGuidanceEnabled": true})"));
    startEngine();
    const int atStart = voice.stops;
    engine->startDay();
    EXPECT_EQ(voice.stops, atStart + 1) << "start of day";
    advance(55 * 60 * 1000);
    ASSERT_TRUE(engine->isBreak());
    const int inBreak = voice.stops;
    engine->resumeWork();
    settle();
    EXPECT_EQ(voice.stops, inBreak + 1) << "back to sitting";

    const int beforeUpdate = voice.stops;
    engine->onPreferencesUpdated({{"voiceGuidanceEnabled", true}});
    EXPECT_EQ(voice.stops, beforeUpdate) << "an update that keeps voice on lets it speak";
    engine->onPreferencesUpdated({{"voiceGuidanceEnabled", false}});
    EXPECT_EQ(voice.stops, beforeUpdate + 1) << "voice turned off";

    const int beforeQuit = voice.stops;
    engine->requestQuit(QStringLiteral("stop-button-hold-pointer"));
    view.answer(true);
    settle();
    EXPECT_EQ(voice.stops, beforeQuit + 1) << "quitting";
}

}  // namespace
