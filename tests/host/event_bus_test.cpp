/*
 * Tests EventBus running over a FakeWindowSystem. emitTo fails unless the target window exists.
 * Delivery is queued on the receiver's event loop, not made inside emitTo. It reaches only
 * listeners registered for that window and that event name. A listener stops when its context
 * QObject is destroyed or unlisten is called. The callback runs on the context object's thread.
 */
#include "host/event_bus.h"
#include "support/fake_window_system.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

using quorvel::Json;
using namespace quorvel::host;
using quorvel::testing::FakeWindowSystem;

namespace {

// Only the label is set; every other field keeps its default.
WindowSpec specFor(const QString& label) {
    WindowSpec def;
    def.label = label;
    return def;
}

TEST(EventBus, DeliversLaterOnlyToListenersOfThatWindowAndEvent) {
    FakeWindowSystem windows;
    windows.addExisting(specFor(QStringLiteral("main")));
    windows.addExisting(specFor(QStringLiteral("stats")));
    EventBus bus(&windows);
    QObject mainPage;
    QObject statsPage;
    std::vector<std::string> seen;
    bus.listen(QStringLiteral("main"), QStringLiteral("stats-reset-requested"), &mainPage,
               [&](const Json&) { seen.push_back("main:reset"); });
    bus.listen(QStringLiteral("stats"), QStringLiteral("stats-updated"), &statsPage,
               [&](const Json& payload) {
                   seen.push_back("stats:updated:" + payload.at("n").dump());
               });

    ASSERT_TRUE(bus.emitTo(QStringLiteral("stats"), QStringLiteral("stats-updated"), {{"n", 3}}));
    ASSERT_TRUE(bus.emitTo(QStringLiteral("main"), QStringLiteral("stats-reset-requested")));
    // The same event name to a window that does not listen for it reaches nobody.
    ASSERT_TRUE(bus.emitTo(QStringLiteral("main"), QStringLiteral("stats-updated"), {{"n", 9}}));
    EXPECT_TRUE(seen.empty()) << "delivery is queued on the receiver's event loop";

    // A single event-loop pass delivers both queued events in the order they were emitted.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"stats:updated:3", "main:reset"}));
}

// No window was added, so the failure must name the missing window.
TEST(EventBus, EmittingToAWindowThatIsNotOpenFails) {
    FakeWindowSystem windows;
    EventBus bus(&windows);
    const Status status = bus.emitTo(QStringLiteral("stats"), QStringLiteral("stats-updated"));
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(status.error.contains(QLatin1String("stats")));
}

TEST(EventBus, ListenersStopWithTheirWindowOrOnRequest) {
    FakeWindowSystem windows;
    windows.addExisting(specFor(QStringLiteral("legal")));
    EventBus bus(&windows);
    int calls = 0;
    auto page = std::make_unique<QObject>();
    bus.listen(QStringLiteral("legal"), QStringLiteral("legal-open-section"), page.get(),
               [&](const Json&) { ++calls; });
    QObject other;
    const ListenerId id = bus.listen(QStringLiteral("legal"), QStringLiteral("legal-open-section"),
                                     &other, [&](const Json&) { calls += 100; });

    bus.emitTo(QStringLiteral("legal"), QStringLiteral("legal-open-section"));
    bus.unlisten(id);  // after queuing: the queued delivery must not run either
    // Destroying the context object removes its listener. Both removals happen after the event was
    // queued.
    page.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);

    // A new emit confirms neither listener is still registered.
    bus.emitTo(QStringLiteral("legal"), QStringLiteral("legal-open-section"));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(EventBus, DeliversOnTheReceiversThread) {
    FakeWindowSystem windows;
    windows.addExisting(specFor(QStringLiteral("main")));
    EventBus bus(&windows);
    QThread worker;
    QObject receiver;
    receiver.moveToThread(&worker);
    // The callback writes this on the worker thread and the test reads it on the main thread.
    std::atomic<QThread*> ranOn{nullptr};
    bus.listen(QStringLiteral("main"), QStringLiteral("ping"), &receiver, [&](const Json&) {
        ranOn = QThread::currentThread();
        // Stopping the worker lets wait() return; if the callback never runs, the 10-second limit
        // fails the test.
        worker.quit();
    });
    worker.start();
    bus.emitTo(QStringLiteral("main"), QStringLiteral("ping"));
    ASSERT_TRUE(worker.wait(QDeadlineTimer(10000)));
    EXPECT_EQ(ranOn.load(), &worker);
}

}  // namespace
