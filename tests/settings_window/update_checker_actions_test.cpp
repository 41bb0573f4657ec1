/*
 * Drives the update checker's download, skip, time-out and scheduling rules through the shared
 * fixtures: a local server that publishes releases, a manual clock, a recorder of HTTP requests
 * and aborts, a URL opener that can refuse, and a list of every preferences save. Each test builds
 * the checker with make(), or uses the SkippedVersionTest fixture where version 0.6.0 is stored as
 * skipped. A test runs a check, then calls an action and compares the resulting panel, saves,
 * opened URLs and log lines. Many checks compare a whole UpdatePanel, so any field left at its
 * default must also match.
 */
#include "update_checker_fixture.h"

using namespace quorvel::testing;

namespace {

// The automatic check is due because nothing has been checked yet. It finds the skipped version
// and only mentions it in the status. The manual check that follows offers the version, but its
// skip button is disabled and labelled as already skipped.
TEST_F(SkippedVersionTest, AnAutomaticCheckKeepsItQuietAndAManualOneOffersIt) {
    checker->writeInitialStatus();
    ASSERT_TRUE(checker->isAutomaticCheckDue());
    checker->startAutomaticCheckIfDue();
    ASSERT_TRUE(waitUntil([&] { return !checker->isChecking(); }));

    UpdatePanel quiet;
    quiet.currentVersion = "v0.5.1";
    quiet.status =
        "Update v0.6.0 is available and currently skipped. Use \"Check for updates now\" to "
        "review it.";
    EXPECT_EQ(checker->panel(), quiet);
    EXPECT_FALSE(checker->availableUpdate().has_value());

    checkAndWait(Trigger::Manual);

    UpdatePanel offered;
    offered.currentVersion = "v0.5.1";
    offered.downloadVisible = offered.downloadEnabled = true;
    offered.downloadText = "Download v0.6.0";
    offered.skipVisible = true;
    offered.skipEnabled = false;
    offered.skipText = "Skipped v0.6.0";
    offered.status = "Update v0.6.0 is available (previously skipped).";
    EXPECT_EQ(checker->panel(), offered);
    // Each check saves its last-checked stamp, so two checks give two saves.
    EXPECT_EQ(saves.size(), 2u);  // both checks wrote their stamp
}

TEST_F(SkippedVersionTest, ASkipIsMatchedAsANormalisedVersion) {
    // Stored with spaces and a leading "v", the skip still matches the offered 0.6.0 once both
    // sides are normalised.
    stored.updateSkippedVersion = " v0.6.0 ";

    checkAndWait(Trigger::Automatic);

    EXPECT_FALSE(checker->availableUpdate().has_value());
    EXPECT_TRUE(checker->panel().status.contains("currently skipped"));
}

TEST_F(SkippedVersionTest, DownloadingItOpensTheInstallerAndUnskipsIt) {
    checkAndWait(Trigger::Manual);
    // Preferences the window changes after the check must survive. The download's save starts from
    // the current stored preferences, not from the ones that existed at check time.
    stored.sittingIntervalMinutes = 33;  // a change the window saved after the check
    const model::Preferences beforeDownload = stored;

    checker->download();

    EXPECT_EQ(opener.opened,
              std::vector<QUrl>{server.url(QStringLiteral("/files/quorvel_0.6.0_x64-setup.exe"))});
    // Two saves: the check's stamp, then the download's save with the skip cleared.
    ASSERT_EQ(saves.size(), 2u);
    model::Preferences expected = beforeDownload;
    expected.updateSkippedVersion.clear();
    EXPECT_EQ(saves.back(), expected);
    // The update stays; with the skip gone it can be skipped again.
    EXPECT_TRUE(checker->availableUpdate().has_value());
    EXPECT_EQ(checker->panel().status, "Opened download for v0.6.0 in your browser.");
    EXPECT_FALSE(checker->panel().statusIsError);
    EXPECT_EQ(checker->panel().skipText, "Skip v0.6.0");
    EXPECT_TRUE(checker->panel().skipEnabled);
    EXPECT_TRUE(checker->panel().downloadEnabled);
}

TEST_F(UpdateCheckerTest, DownloadingAVersionThatIsNotSkippedSavesNothing) {
    publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
    // The stored skip names a different version from the one on offer, so downloading has no skip
    // to clear and saves nothing.
    stored.updateSkippedVersion = "0.5.9";
    make();
    checkAndWait(Trigger::Manual);
    const std::size_t savesAfterCheck = saves.size();

    checker->download();

    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(saves.size(), savesAfterCheck);
    EXPECT_EQ(stored.updateSkippedVersion, "0.5.9");
    EXPECT_EQ(checker->panel().status, "Opened download for v0.6.0 in your browser.");
}

TEST_F(SkippedVersionTest, ADownloadTheDesktopRefusesIsAFailureAndKeepsTheSkip) {
    checkAndWait(Trigger::Manual);
    // The opener now refuses the URL. The log is cleared so the log check below sees only what the
    // download wrote.
    opener.accepts = false;
    log.clear();

    checker->download();

    EXPECT_EQ(opener.opened.size(), 1u);
    // The refused open saves nothing, so the stored skip and the offered update both stay as they
    // were.
    EXPECT_EQ(saves.size(), 1u);  // only the check's stamp
    EXPECT_EQ(stored.updateSkippedVersion, "0.6.0");
    EXPECT_EQ(checker->panel().status,
              "Could not open update download: Unexpected error. Please retry.");
    EXPECT_TRUE(checker->panel().statusIsError);
    EXPECT_TRUE(log.contains("[settings] failed to open app update download"));
    EXPECT_TRUE(checker->availableUpdate().has_value());
    EXPECT_EQ(checker->panel().skipText, "Skipped v0.6.0");
}

TEST_F(UpdateCheckerTest, SkipSavesTheVersionAndTheStampAndHidesTheButtons) {
    publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
    stored.breakLengthMinutes = 7;
    make();
    checkAndWait(Trigger::Manual);
    // The skip happens 90,000 ms after the check. The saved stamp must be the time of the skip, as
    // the expected value built from time.nowMs() shows.
    time.advance(90'000);  // the user reads the status first
    const model::Preferences beforeSkip = stored;

    checker->skip();

    model::Preferences expected = beforeSkip;
    expected.updateSkippedVersion = "0.6.0";
    expected.updateLastCheckedAtEpochMs = time.nowMs();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves.back(), expected);
    // After a skip, only the running version and the status remain in the panel; every button
    // keeps its default.
    UpdatePanel skipped;
    skipped.currentVersion = "v0.5.1";
    skipped.status = "Version v0.6.0 will be skipped during automatic checks.";
    EXPECT_EQ(checker->panel(), skipped);
    EXPECT_FALSE(checker->availableUpdate().has_value());
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(UpdateCheckerTest, ASkipThatCannotBeSavedSaysWhyAndKeepsTheUpdate) {
    publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
    make();
    checkAndWait(Trigger::Manual);
    // From here on the fixture's save fails. The failure's message ends up in both the status and
    // the log, while the update stays on offer so the user can skip again.
    saveFails = true;

    checker->skip();

    EXPECT_EQ(checker->panel().status, "Could not skip this version: disk is full");
    EXPECT_TRUE(checker->panel().statusIsError);
    EXPECT_TRUE(log.contains("[settings] failed to skip app update version disk is full"));
    EXPECT_TRUE(checker->availableUpdate().has_value());
    EXPECT_TRUE(checker->panel().skipEnabled);
}

// Without an update on offer the buttons do nothing.
TEST_F(UpdateCheckerTest, DownloadAndSkipNeedAnUpdate) {
    make();
    checker->download();
    checker->skip();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(checker->panel().status.isEmpty());
}

// A held response never arrives. At 14,999 ms the check is still running; the last 1 ms reaches
// 15,000 ms and ends it with an error. The request is aborted, the server sees its connection
// close, and nothing is saved because no check succeeded.
TEST_F(UpdateCheckerTest, AStalledCheckTimesOutAfter15SecondsAndAbortsItsRequest) {
    server.setResponse(kLatest, CannedResponse::held());
    make();

    checker->check(Trigger::Manual);
    ASSERT_TRUE(server.waitForRequests(1));
    time.advance(14'999);
    EXPECT_TRUE(checker->isChecking());
    EXPECT_EQ(checker->panel().status, "Checking for updates...");

    time.advance(1);

    EXPECT_FALSE(checker->isChecking());
    EXPECT_EQ(checker->panel().status, "Update check failed: Update check timed out.");
    EXPECT_TRUE(checker->panel().statusIsError);
    EXPECT_TRUE(checker->panel().checkEnabled);
    EXPECT_EQ(http.aborts, 1);
    EXPECT_TRUE(waitUntil([&] { return server.closedConnections() >= 1; }));
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(log.contains("[settings] app update check failed"));
}

// The 15 seconds cover both requests: the retry with GET does not start them again.
TEST_F(UpdateCheckerTest, TheTimeOutCoversTheRetryWithGet) {
    // HEAD is answered 405, so the checker retries with GET, which is held. 10,000 + 4,999 =
    // 14,999 ms after the first request it is still checking; at 15,000 it times out. The time-out
    // therefore runs from the first request, and the retry does not restart it.
    server.setResponse("HEAD", kLatest, {405});
    server.setResponse("GET", kLatest, CannedResponse::held());
    make();

    checker->check(Trigger::Automatic);
    time.advance(10'000);  // the first answer is slow
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_EQ(http.sent.size(), 2u);
    time.advance(4'999);
    EXPECT_TRUE(checker->isChecking());

    time.advance(1);

    EXPECT_FALSE(checker->isChecking());
    EXPECT_EQ(checker->panel().status, kAutomaticFailed);
    EXPECT_EQ(http.aborts, 1);
}

// Only the first call starts anything: one request and one pending timer (the time-out). Both
// check controls are disabled while the check runs.
TEST_F(UpdateCheckerTest, ASecondCheckWhileOneRunsIsIgnored) {
    server.setResponse(kLatest, CannedResponse::held());
    make();

    checker->check(Trigger::Manual);
    checker->check(Trigger::Manual);
    checker->check(Trigger::Automatic);

    EXPECT_EQ(http.sent.size(), 1u);
    EXPECT_FALSE(checker->panel().checkEnabled);
    EXPECT_FALSE(checker->panel().autoCheckEnabled);
    EXPECT_EQ(time.pendingTimers(), 1);
}

// While the new check runs, the panel goes back to the checking state with no download or skip
// buttons, and calling download or skip opens nothing.
TEST_F(UpdateCheckerTest, ANewCheckWithdrawsTheUpdateOnOfferUntilItEnds) {
    publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
    make();
    checkAndWait(Trigger::Manual);
    ASSERT_TRUE(checker->panel().downloadVisible);
    server.setResponse(kLatest, CannedResponse::held());

    checker->check(Trigger::Manual);

    UpdatePanel checking;
    checking.currentVersion = "v0.5.1";
    checking.autoCheckEnabled = checking.checkEnabled = false;
    checking.status = "Checking for updates...";
    EXPECT_EQ(checker->panel(), checking);
    checker->download();
    checker->skip();
    EXPECT_TRUE(opener.opened.empty());
}

// Destroying the checker mid-request aborts the request and removes the time-out timer, so nothing
// is left to fire afterwards.
TEST_F(UpdateCheckerTest, DestroyingItMidCheckAbortsTheRequestAndTheTimeOut) {
    server.setResponse(kLatest, CannedResponse::held());
    make();
    checker->check(Trigger::Manual);
    ASSERT_TRUE(server.waitForRequests(1));

    checker.reset();

    EXPECT_EQ(http.aborts, 1);
    EXPECT_EQ(time.pendingTimers(), 0);
    EXPECT_TRUE(waitUntil([&] { return server.closedConnections() >= 1; }));
}

// A build without the vendor's address (every distribution package) has nothing to ask: no
// automatic check, no failure, and the panel says where updates come from. With an address the
// same opening checks and keeps the check controls.
TEST_F(UpdateCheckerTest, WithoutAnAddressNothingIsCheckedAndNothingFails) {
    publish(QStringLiteral("quorvel_0.5.1_x64-setup.exe"));
    struct Case {
        QString base;
        bool checks;
        const char* openingStatus;  // after the window's start hooks
    };
    const std::vector<Case> cases = {
        {QString(), false, "Running v0.5.1. Updates come from your system's package manager."},
        {QStringLiteral("  "), false,
         "Running v0.5.1. Updates come from your system's package manager."},
        {QStringLiteral("/"), false,
         "Running v0.5.1. Updates come from your system's package manager."},
        {server.url().toString(), true, "You are up to date on v0.5.1. Last checked: %1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        // Preferences are reset for each case, so automatic checks are on and due, and each case
        // starts from the same state.
        stored = model::Preferences{};  // automatic checks on, never checked
        saves.clear();
        const std::size_t sentBefore = http.sent.size();
        make(c.base);

        checker->writeInitialStatus();
        EXPECT_EQ(checker->canCheck(), c.checks);
        EXPECT_EQ(checker->isAutomaticCheckDue(), c.checks);
        checker->startAutomaticCheckIfDue();
        ASSERT_TRUE(waitUntil([&] { return !checker->isChecking(); }));

        // Only the case with an address has "%1" in its status; it is replaced by the formatted
        // time of its check.
        EXPECT_EQ(checker->panel().status,
                  QString::fromUtf8(c.openingStatus).replace("%1", moment(time.nowMs())));
        EXPECT_FALSE(checker->panel().statusIsError);
        EXPECT_EQ(checker->panel().checksShown, c.checks);
        EXPECT_EQ(http.sent.size() - sentBefore, c.checks ? 1u : 0u);
        EXPECT_EQ(saves.size(), c.checks ? 1u : 0u);
        if (!c.checks) {
            // An automatic trigger changes nothing; a manual one (no control offers it) still
            // says why it cannot run.
            checker->check(Trigger::Automatic);
            // The automatic trigger leaves the opening status exactly as it was.
            EXPECT_EQ(checker->panel().status, c.openingStatus);
            checker->check(Trigger::Manual);
            EXPECT_FALSE(checker->isChecking());
            EXPECT_EQ(checker->panel().status,
                      "Update check failed: Update URL is not configured.");
            EXPECT_TRUE(checker->panel().statusIsError);
            EXPECT_EQ(http.sent.size(), sentBefore);
            EXPECT_EQ(time.pendingTimers(), 0);
        }
    }
}

TEST_F(UpdateCheckerTest, ARunningVersionThatIsNoVersionStopsTheCheck) {
    make(server.url().toString(), QStringLiteral("dev-build"));
    checker->writeInitialStatus();
    const UpdatePanel initial = checker->panel();

    // With an address but a running version that does not parse, the automatic check leaves the
    // panel unchanged and only logs the bad value. The manual check below shows the error, sends
    // no request, and does not log a generic check failure.
    checker->check(Trigger::Automatic);

    EXPECT_EQ(checker->panel(), initial);
    EXPECT_TRUE(log.contains(
        "[settings] Current app version format is invalid for update checks. value=dev-build"));

    checker->check(Trigger::Manual);

    EXPECT_EQ(checker->panel().status, "Current app version format is invalid for update checks.");
    EXPECT_TRUE(checker->panel().statusIsError);
    EXPECT_TRUE(http.sent.empty());
    EXPECT_FALSE(log.contains("app update check failed"));
}

TEST_F(UpdateCheckerTest, AutomaticChecksRunOnlyWhenOnAndADayHasPassed) {
    struct Case {
        const char* name;
        bool enabled;
        // A negative age becomes a stored stamp of 0, which the cases treat as never checked.
        qint64 age;  // since the last check; none when negative
        bool due;
    };
    // The interval is exactly kDay: kDay - 1 is not due, kDay is due. With automatic checks off,
    // nothing is due.
    const Case cases[] = {
        {"never checked", true, -1, true},
        {"a day ago", true, kDay, true},
        {"a week ago", true, 7 * kDay, true},
        {"almost a day ago", true, kDay - 1, false},
        {"just now", true, 0, false},
        {"off, never checked", false, -1, false},
        {"off, a week ago", false, 7 * kDay, false},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stored.updateAutoCheckEnabled = c.enabled;
        stored.updateLastCheckedAtEpochMs = c.age < 0 ? 0 : time.nowMs() - c.age;
        EXPECT_EQ(checker->isAutomaticCheckDue(), c.due);
    }
}

TEST_F(UpdateCheckerTest, OpeningTheWindowWithChecksOffOrNotDueContactsNobody) {
    publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
    make();
    stored.updateAutoCheckEnabled = false;
    checker->startAutomaticCheckIfDue();
    stored.updateAutoCheckEnabled = true;
    // The stored stamp is one ms short of a day old, so this second attempt is not due either.
    stored.updateLastCheckedAtEpochMs = time.nowMs() - kDay + 1;
    checker->startAutomaticCheckIfDue();

    EXPECT_FALSE(checker->isChecking());
    EXPECT_TRUE(http.sent.empty());

    // Once due, it does ask.
    time.advance(1);
    checker->startAutomaticCheckIfDue();
    EXPECT_TRUE(checker->isChecking());
    EXPECT_EQ(http.sent.size(), 1u);
}

TEST_F(UpdateCheckerTest, TheInitialStatusSaysWhenTheLastCheckRan) {
    make();
    // Before writeInitialStatus the panel shows "--" as the version; each call then notifies once,
    // which panelChanges counts.
    EXPECT_EQ(checker->panel().currentVersion, "--");

    checker->writeInitialStatus();
    EXPECT_EQ(checker->panel().currentVersion, "v0.5.1");
    EXPECT_EQ(checker->panel().status, "Running v0.5.1. Check for updates when you are ready.");
    EXPECT_FALSE(checker->panel().statusIsError);
    EXPECT_EQ(panelChanges, 1);

    // A non-zero stamp switches the status to the time of the last check, formatted by moment().
    stored.updateLastCheckedAtEpochMs = 1'700'000'000'000;
    checker->writeInitialStatus();
    EXPECT_EQ(checker->panel().status,
              "Running v0.5.1. Last checked: " + moment(1'700'000'000'000) + ".");
    EXPECT_EQ(panelChanges, 2);
}

// The page re-runs the panel rules after each render: a skip saved elsewhere shows at once.
TEST_F(UpdateCheckerTest, ThePanelFollowsTheStoredSkipOnEachRender) {
    publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
    make();
    checkAndWait(Trigger::Manual);
    ASSERT_EQ(checker->panel().skipText, "Skip v0.6.0");
    const int changes = panelChanges;

    stored.updateSkippedVersion = "0.6.0";
    // runPanelRules reads the stored skip again. The first run changes the panel and notifies
    // once; the second finds nothing different and does not notify.
    checker->runPanelRules();

    EXPECT_EQ(checker->panel().skipText, "Skipped v0.6.0");
    EXPECT_FALSE(checker->panel().skipEnabled);
    EXPECT_EQ(panelChanges, changes + 1);
    checker->runPanelRules();
    EXPECT_EQ(panelChanges, changes + 1);  // nothing changed, nothing to redraw
}

}  // namespace
