// Quitting on its own: the question, strict mode's refusals around it, the orderly end in its
// order, and the exit command that cannot be delivered.
#include <gtest/gtest.h>

#include "host/command_bridge.h"
#include "host/host_commands.h"
#include "session/quit_flow.h"
#include "session/strict_mode_guard.h"
#include "support/state_file.h"
#include "support/virtual_time.h"

#include <QObject>
#include <memory>

using namespace quorvel;
using namespace quorvel::session;

namespace {

// The question stays open until answer(); every step of the flow lands in `events`, in order.
struct QuestionView : SessionView {
    // Points at the owning scene's list, so the view's steps and the flow hooks' steps land in one
    // list in the order they happen.
    QStringList* events;
    // The callback of the open question; empty means no question is open.
    std::function<void(bool)> pending;
    explicit QuestionView(QStringList* e) : events(e) {}
    void render(const SessionEngine&) override {}
    // Records "ask" and keeps the callback without calling it, so the question stays open until
    // the test calls answer().
    void askQuitConfirmation(std::function<void(bool)> done) override {
        *events << "ask";
        pending = std::move(done);
    }
    // Records nothing, so no expected list below contains a decline from the view itself.
    void declineQuitConfirmation() override {}
    void cancelHoldToQuit() override { *events << "cancelHold"; }
    void setQuitEnabled(bool enabled) override { *events << (enabled ? "quitOn" : "quitOff"); }
    // Moves the callback out and clears `pending` before calling it, so a question opened from
    // inside `done` is kept. If no question is open, ASSERT_TRUE fails the test and returns from
    // answer().
    void answer(bool yes) {
        auto done = std::move(pending);
        pending = nullptr;
        ASSERT_TRUE(done) << "no question is open";
        done(yes);
    }
};

// Members are built in declaration order: `events` comes before `view`, and `time` before
// `strict`. `flow` is built last, in the constructor body, after the bridge commands are
// registered.
struct QuitScene {
    quorvel::testing::VirtualTime time;
    host::CommandBridge bridge;
    QObject context;
    QStringList events;
    // The guard reads this through a lambda on every check, so a test can turn a strict break on
    // while the question is open.
    bool strictBreak = false;
    // When false, the view hook returns nullptr. The flow then neither asks nor reaches the view,
    // so "cancelHold" and "quitOff" are missing from that case's list.
    bool withView = true;
    QuestionView view{&events};
    StrictModeGuard strict{time,
                           {.isStrictBreak = [this]() { return strictBreak; },
                            .refresh = []() {},
                            .save = [this]() { events << "strict-save"; },
                            .closeSettingsWindow = []() {}}};
    std::unique_ptr<QuitFlow> flow;

    // With `exitReachable` false, no host commands are registered, so the bridge cannot deliver
    // the exit and the flow falls back to the endProcess hook.
    explicit QuitScene(bool exitReachable = true) {
        if (exitReachable) {
            host::ExitControl exit;
            exit.requestEventLoopExit = [this]() {
                events << "exit";
                return true;
            };
            host::registerHostCommands(bridge, exit);
        }
        flow = std::make_unique<QuitFlow>(
            strict, host::BridgeClient(&bridge, QStringLiteral("main")), &context,
            QuitFlow::Hooks{
                .view = [this]() -> SessionView* { return withView ? &view : nullptr; },
                .declined = [this](const QString& source) { events << "declined:" + source; },
                .stopSession = [this]() { events << "stop"; },
                .save = [this]() { events << "save"; },
                .prepareWindowsForExit = [this]() { events << "windows"; },
                .endProcess = [this]() { events << "end"; }});
    }

    // Tests call this before comparing events, so requests sent through the bridge have been
    // answered first.
    void settle() { quorvel::testing::settleBridge(bridge); }
};

// The orderly end with a view: the view cancels the hold and disables quitting, then the hooks
// stop, save and prepare windows, and the exit arrives last through the bridge.
const QStringList kOrderlyEnd = {"cancelHold", "quitOff", "stop", "save", "windows", "exit"};

TEST(QuitFlow, TheQuestionAndStrictModeDecide) {
    struct Case {
        const char* name;
        bool withView;
        bool strictBefore;         // a strict break runs when the quit is asked for
        std::optional<bool> answer;  // none: no question is expected
        bool strictWhileAsking;    // a strict break begins while the question is open
        QStringList events;
        bool quitting;
        std::int64_t bypassAttempts;
    };
    const QStringList askThenEnd = QStringList{"ask"} + kOrderlyEnd;
    const QList<Case> cases = {
        {"confirmed", true, false, true, false, askThenEnd, true, 0},
        {"declined", true, false, false, false, {"ask", "declined:stop-button"}, false, 0},
        {"no view quits without asking", false, false, std::nullopt, false,
         QStringList{"stop", "save", "windows", "exit"}, true, 0},
        {"strict break refuses before asking", true, true, std::nullopt, false, {"strict-save"},
         false, 1},
        {"strict break begun meanwhile refuses the yes", true, false, true, true,
         {"ask", "strict-save"}, false, 1},
        {"a no during a strict break is only a no", true, false, false, true,
         {"ask", "declined:stop-button"}, false, 0},
    };
    // Each case gets a fresh scene, so no question, quitting flag or bypass count carries over
    // between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuitScene s;
        s.withView = c.withView;
        s.strictBreak = c.strictBefore;
        // The source given here is what the declined hook receives, which gives
        // "declined:stop-button".
        s.flow->request(QStringLiteral("stop-button"));
        if (c.answer) {
            // Raising the flag after "ask" but before the answer makes the guard refuse a yes: the
            // expected list is "ask" then "strict-save", with one bypass attempt. A no is reported
            // as a plain decline with no attempt.
            s.strictBreak = s.strictBreak || c.strictWhileAsking;
            // The expected lists hold a single "ask" and no "declined:again", so this second
            // request leaves no trace.
            s.flow->request(QStringLiteral("again"));  // a second request while asking: ignored
            s.view.answer(*c.answer);
        }
        s.settle();
        EXPECT_EQ(s.events, c.events);
        EXPECT_EQ(s.flow->isQuitting(), c.quitting);
        // In every case, closing is allowed exactly when the flow is quitting.
        EXPECT_EQ(s.flow->closeAllowed(), c.quitting);
        EXPECT_EQ(s.strict.bypassAttempts(), c.bypassAttempts);
        if (c.bypassAttempts > 0) {
            EXPECT_EQ(s.strict.warning(), QString::fromLatin1(StrictModeGuard::kQuitting));
        }
    }
}

TEST(QuitFlow, CloseAndUnloadRequests) {
    QuitScene s;
    // While not quitting, a close is refused and opens the question instead. After a yes, the same
    // call returns true.
    EXPECT_FALSE(s.flow->onCloseRequested()) << "a close becomes a question";
    EXPECT_EQ(s.events, QStringList{"ask"});
    s.view.answer(true);
    s.settle();
    EXPECT_TRUE(s.flow->onCloseRequested()) << "closing is allowed while quitting";
    s.events.clear();
    // Once quitting, both quit() and request() add nothing to the events.
    s.flow->quit();
    s.flow->request(QStringLiteral("stop-button"));
    EXPECT_TRUE(s.events.isEmpty()) << "quitting happens once";

    struct Case {
        const char* name;
        bool strictBreak;
        bool allowed;
        QStringList events;
    };
    // An unload never asks. While sitting it is allowed and saves. During a strict break it is
    // refused: the guard saves first, then the flow saves, and the general warning is shown.
    const QList<Case> cases = {
        {"sitting", false, true, {"save"}},
        {"strict break", true, false, {"strict-save", "save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuitScene u;
        u.strictBreak = c.strictBreak;
        EXPECT_EQ(u.flow->onPageAboutToUnload(), c.allowed);
        EXPECT_EQ(u.events, c.events);
        if (!c.allowed) {
            EXPECT_EQ(u.strict.warning(), QString::fromLatin1(StrictModeGuard::kGeneral));
        }
    }
}

TEST(QuitFlow, AnExitThatCannotBeDeliveredEndsTheProcess) {
    // With no exit command registered, the same order runs up to "windows", and "end" takes the
    // place of "exit".
    QuitScene s(/*exitReachable=*/false);
    s.flow->quit();
    s.settle();
    EXPECT_EQ(s.events, (QStringList{"cancelHold", "quitOff", "stop", "save", "windows", "end"}));
}

}  // namespace
