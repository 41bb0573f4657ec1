/*
 * Shared fakes and the EngineTest fixture for the session engine tests. Each port fake records
 * what the engine asks of it, in counters, call lists or kept callbacks, and some hand back state
 * the tests set. The fixture wires them to a virtual clock, a fake window system, a real command
 * bridge with the host commands registered, and a temporary data folder. Tests write a state file,
 * then call startEngine(), or makeEngine() with the steps after it done by hand. advance() moves
 * the clock and settles the bridge, so loads and saves have landed before the checks. The engine
 * holds a reference to the DocumentOwner, so the engine is always destroyed first.
 */
#pragma once

// The fixture its test files share.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include "host/host_commands.h"
#include "host/logging.h"
#include "model/calendar.h"
#include "model/serializer.h"
#include "session/session_engine.h"
#include "support/fake_window_system.h"
#include "support/state_file.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

namespace quorvel::testing {

using namespace quorvel::session;
using quorvel::host::LogCapture;

struct RecordingView : SessionView {
    int renders = 0;
    int holdCancels = 0;
    bool quitEnabled = true;
    std::function<void(bool)> pendingConfirmation;
    // Runs at each redraw, to see what the engine has done by then.
    std::function<void(const SessionEngine&)> onRender;
    void render(const SessionEngine& engine) override {
        ++renders;
        if (onRender) onRender(engine);
    }
    // Only keeps the callback; the test answers it later with answer().
    void askQuitConfirmation(std::function<void(bool)> done) override {
        pendingConfirmation = std::move(done);
    }
    // Answers no only while a question is open, so the engine can close an open question with a
    // decline, and a call with none open does nothing.
    void declineQuitConfirmation() override {
        if (pendingConfirmation) answer(false);
    }
    void cancelHoldToQuit() override { ++holdCancels; }
    void setQuitEnabled(bool enabled) override { quitEnabled = enabled; }
    void answer(bool yes) {
        auto done = std::move(pendingConfirmation);
        pendingConfirmation = nullptr;
        ASSERT_TRUE(done) << "no confirmation was shown";
        done(yes);
    }
};

// `enforcerRunning` is set by startBreakEnforcer() and cleared by stopBreakEnforcer() and
// exitBreakWindowState(), so what isBreakEnforcerRunning() reports matches the engine's own calls.
struct RecordingWindows : SessionWindows {
    QStringList calls;
    bool enforcerRunning = false;
    // Runs while the compact timer is being laid out (the user acting meanwhile).
    std::function<void()> whileEnteringCompactMode;
    void enterCompactMode() override {
        calls << "enterCompactMode";
        if (whileEnteringCompactMode) whileEnteringCompactMode();
    }
    void applyCompactWindowMode() override { calls << "applyCompactWindowMode"; }
    void adjustCompactHeight() override {}
    void keepCompactVisible() override { calls << "keepCompactVisible"; }
    void startBreakEnforcer() override {
        calls << "startBreakEnforcer";
        enforcerRunning = true;
    }
    void stopBreakEnforcer() override {
        calls << "stopBreakEnforcer";
        enforcerRunning = false;
    }
    bool isBreakEnforcerRunning() const override { return enforcerRunning; }
    void applyBreakWindowState() override { calls << "applyBreakWindowState"; }
    void exitBreakWindowState() override {
        calls << "exitBreakWindowState";
        enforcerRunning = false;
    }
    void closeBreakOverlays() override { calls << "closeBreakOverlays"; }
    // Counted apart from `calls`. One call per second in the last ten seconds of an interval gives
    // the count of 10 that the tests expect.
    void prepareBreak() override { ++breakPreparations; }
    int breakPreparations = 0;
    void prepareForExit() override { calls << "prepareForExit"; }
    void closeSettingsWindow() override { calls << "closeSettingsWindow"; }
};

struct RecordingRoutines : RoutinePlayerPort {
    QStringList calls;
    QString status;
    void clearRoutineSelection() override { calls << "clearRoutineSelection"; }
    void resetRoutineProgress() override { calls << "resetRoutineProgress"; }
    // Records the recommended routine key, or "none" when the plan has none.
    void applyBreakPlan(const quorvel::model::BreakPlan& plan) override {
        calls << "applyBreakPlan:" +
                     QString::fromStdString(plan.recommendedRoutineKey.value_or("none"));
    }
    void applyPreferredRoutine(const std::string& key) override {
        calls << "applyPreferredRoutine:" + QString::fromStdString(key);
    }
    void stopStepTimer() override { calls << "stopStepTimer"; }
    QString statusText() const override { return status; }
    void setStatusText(const QString& text) override { status = text; }
};

struct RecordingTones : TonePort {
    int reminders = 0;
    int releases = 0;
    // Copied from the preferences at each tone, so a test sees the volume in force when the
    // reminder played.
    std::vector<int> reminderVolumes;  // the volume of each reminder tone, in percent
    std::vector<model::Json> previews;
    void playReminder(const model::Preferences& preferences) override {
        ++reminders;
        reminderVolumes.push_back(preferences.breakReminderVolumePercent);
    }
    void preview(const model::Preferences&, const model::Json& payload) override {
        previews.push_back(payload);
    }
    void releaseAudio() override { ++releases; }
};

// One message, so every break that shows one shows this.
inline guidance::MotivationPicker oneMessagePicker() {
    return guidance::MotivationPicker(guidance::MotivationPicker::seededRandomSource(1),
                                      {{QStringLiteral("message 1"), {}}});
}

struct RecordingVoice : VoiceGuidancePort {
    int stops = 0;
    int intros = 0;
    // Returned from readBreakIntro(); a test sets it false to make the intro fail to start.
    bool introStarts = true;
    void stop() override { ++stops; }
    bool readBreakIntro() override {
        ++intros;
        return introStarts;
    }
};

struct FakeOnboarding : OnboardingPort {
    bool openNow = false;
    QList<bool> opens;
    // Stays true after open() until a test clears it. FirstRunOpensTheWizardWhichBlocksStartDay
    // clears it before finishing onboarding.
    bool isOpen() const override { return openNow; }
    void open(bool replay) override {
        openNow = true;
        opens << replay;
    }
    void refreshStatus() override {}
};

// An engine on a virtual clock, with the real bridge and file store over a temporary data folder.
inline std::string completedState(const std::string& preferences, const std::string& stats = "{}") {
    return R"({"preferences": )" + preferences +
           R"(, "session": {"premiumOnboardingCompleted": true}, "stats": )" + stats + "}";
}

class EngineTest : public ::testing::Test {
protected:
    quorvel::testing::TempEnv env;
    quorvel::testing::VirtualTime clock{1'766'048'400'000};  // a weekday morning
    quorvel::testing::FakeWindowSystem windowSystem;
    host::CommandBridge bridge;
    host::EventBus bus{&windowSystem};
    // Counts exit commands delivered through the bridge to the exit control registered in SetUp().
    int exitRequests = 0;
    RecordingView view;
    RecordingWindows windows;
    RecordingRoutines routines;
    RecordingTones tones;
    RecordingVoice voice;
    guidance::MotivationPicker motivation = oneMessagePicker();
    FakeOnboarding onboarding;
    // One per run of the app: a restart gets a new one, which reads the file again.
    std::unique_ptr<DocumentOwner> document;
    std::unique_ptr<SessionEngine> engine;
    int saves = 0;

    // Registers the host commands and the "main" window before any engine exists, so the engine's
    // requests from "main" have a handler.
    void SetUp() override {
        host::ExitControl exit;
        exit.requestEventLoopExit = [this]() {
            ++exitRequests;
            return true;
        };
        host::registerHostCommands(bridge, exit);
        host::WindowSpec main;
        main.label = QStringLiteral("main");
        windowSystem.addExisting(main);
    }

    // The engine goes first, because it holds a reference to `*document`.
    void TearDown() override {
        engine.reset();
        document.reset();
    }

    // A new run: a new document owner and an engine on it (not started).
    void makeEngine(bool relaxed = true) {
        // Resetting the engine before the document is replaced keeps it from outliving the
        // DocumentOwner it refers to.
        engine.reset();
        document = std::make_unique<DocumentOwner>(
            host::BridgeClient(&bridge, QStringLiteral("main")), clock);
        engine = std::make_unique<SessionEngine>(clock, clock,
                                                 host::BridgeClient(&bridge, QStringLiteral("main")),
                                                 *document, &bus, relaxed);
    }

    void writeState(const std::string& text) { writeStateFile(env.statePath(), text); }

    // Settles first, so a save still in flight is on disk before the file is read.
    model::Json readState() {
        settle();
        return readStateFile(env.statePath());
    }

    // Runs queued events until every bridge request has been answered; no real time passes.
    void settle() { settleBridge(bridge); }

    // `endProcess` is left unset here. AFailedExitCommandEndsTheProcessAfterTheSave sets it on a
    // copy.
    SessionEngine::Ports ports() {
        SessionEngine::Ports p;
        p.view = &view;
        p.windows = &windows;
        p.routines = &routines;
        p.onboarding = &onboarding;
        p.tones = &tones;
        p.voice = &voice;
        p.motivation = &motivation;
        return p;
    }

    // The saved signal is connected before start(), so the start-up save is counted
    // (AWholeWorkingDay expects one). The ASSERT fails the test if the load has not completed
    // after settling.
    void startEngine(bool relaxed = true) {
        makeEngine(relaxed);
        engine->setPorts(ports());
        QObject::connect(engine.get(), &SessionEngine::saved, [this](bool) { ++saves; });
        engine->attachToBus();
        engine->start();
        settle();
        ASSERT_TRUE(engine->isReady());
    }

    // A run with `preferences` over a finished onboarding, wired to `p`, the day started.
    void startDayWith(const std::string& preferences, const SessionEngine::Ports& p) {
        writeState(completedState(preferences));
        makeEngine();
        engine->setPorts(p);
        engine->attachToBus();
        engine->start();
        settle();
        ASSERT_TRUE(engine->isReady());
        engine->startDay();
        settle();
    }

    void advance(qint64 ms) {
        clock.advance(ms);
        settle();
    }
};

}  // namespace quorvel::testing
