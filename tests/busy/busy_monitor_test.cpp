// The monitor over stand-in sources: watching only while asked, and the strongest reason.
#include "busy/busy_monitor.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace quorvel::busy;

namespace {

// A source the test drives by hand: set reaches the protected setBusy, and watches counts how many
// times watching was turned on.
class FakeSource final : public BusySource {
public:
    explicit FakeSource(Kind kind) : m_kind(kind) {}
    Kind kind() const override { return m_kind; }
    QString name() const override { return QStringLiteral("fake"); }
    void set(bool on) { setBusy(on); }
    int watches = 0;

protected:
    // Only starts are counted, so the count shows whether a repeated or a late start reached the
    // source.
    void watch(bool on) override { watches += on ? 1 : 0; }

private:
    Kind m_kind;
};

// Ownership of each source passes to the monitor. The raw pointers let the test flip each source,
// and they last as long as monitor does, because monitor is a member declared before them.
struct Fakes {
    BusyMonitor monitor;
    FakeSource* presenting;
    FakeSource* call;
    FakeSource* quiet;

    Fakes() {
        auto add = [&](Kind kind) {
            auto source = std::make_unique<FakeSource>(kind);
            FakeSource* raw = source.get();
            monitor.addSource(std::move(source));
            return raw;
        };
        presenting = add(Kind::Presenting);
        call = add(Kind::InCall);
        quiet = add(Kind::DoNotDisturb);
    }
};

TEST(BusyMonitor, SourcesWatchOnlyWhileAskedAndReadNothingOtherwise) {
    Fakes fakes;
    EXPECT_EQ(fakes.call->watches, 0);
    // A source that is not watching has nothing to tell.
    fakes.call->set(true);
    EXPECT_EQ(fakes.monitor.busy(), std::nullopt);

    // The second start must not reach the sources again, so watches stays at 1.
    fakes.monitor.startWatching();
    fakes.monitor.startWatching();
    EXPECT_EQ(fakes.call->watches, 1);
    EXPECT_TRUE(fakes.call->isWatching());
    QSignalSpy changed(&fakes.monitor, &BusyMonitor::changed);
    fakes.call->set(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fakes.monitor.busy(), Kind::InCall);

    // Stopping clears the reading and counts as a change of its own, so the spy goes from 1 to 2.
    fakes.monitor.stopWatching();
    EXPECT_FALSE(fakes.call->isWatching());
    EXPECT_EQ(fakes.monitor.busy(), std::nullopt);
    EXPECT_EQ(changed.count(), 2);
}

// The order of strength is Presenting over InCall over DoNotDisturb; each step adds a stronger
// signal and the answer moves up.
TEST(BusyMonitor, TheStrongestReasonAmongThoseAskedFor) {
    Fakes fakes;
    fakes.monitor.startWatching();
    fakes.quiet->set(true);
    EXPECT_EQ(fakes.monitor.busy(), Kind::DoNotDisturb);
    fakes.call->set(true);
    EXPECT_EQ(fakes.monitor.busy(), Kind::InCall);
    fakes.presenting->set(true);
    EXPECT_EQ(fakes.monitor.busy(), Kind::Presenting);
    // With presenting turned off in the settings, the call is the reason.
    EXPECT_EQ(fakes.monitor.busy({.presenting = false, .inCall = true, .doNotDisturb = true}),
              Kind::InCall);
    // With every kind turned off, the answer is nullopt even while all three sources are busy.
    EXPECT_EQ(fakes.monitor.busy({.presenting = false, .inCall = false, .doNotDisturb = false}),
              std::nullopt);
    fakes.presenting->set(false);
    fakes.call->set(false);
    EXPECT_EQ(fakes.monitor.busy(), Kind::DoNotDisturb);
}

// Capabilities come from the kinds of sources added. A monitor with none gives the fallback
// sentence.
TEST(BusyMonitor, CapabilitiesFollowTheSourcesInUse) {
    BusyMonitor monitor;
    EXPECT_EQ(monitor.statusText(),
              QStringLiteral("Nothing on this desktop tells when you are busy."));
    monitor.addSource(std::make_unique<FakeSource>(Kind::InCall));
    EXPECT_EQ(monitor.capabilities(), (Capabilities{.inCall = true}));
    EXPECT_EQ(monitor.statusText(), QStringLiteral("Holding breaks while in a call."));
    // A source added while watching watches at once.
    monitor.startWatching();
    auto late = std::make_unique<FakeSource>(Kind::Presenting);
    FakeSource* raw = late.get();
    monitor.addSource(std::move(late));
    EXPECT_EQ(raw->watches, 1);
}

}  // namespace
