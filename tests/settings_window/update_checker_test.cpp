/*
 * Tests the pure update helpers first and then the whole UpdateChecker against the fixture's
 * loopback server. The helper tests are tables, each checked in both directions where that
 * matters. The checker tests follow one pattern: set canned responses, call make() for a fresh
 * checker, run checkAndWait(), then compare what reached the server, what the checker sent through
 * `http.sent`, the panel, the saved preferences and the log. Time never passes on its own: the
 * stamp comes from VirtualTime, which is moved only by advance().
 */
#include "update_checker_fixture.h"

using namespace quorvel::testing;

namespace {

// ---- Version rules ------------------------------------------------------------------------------

TEST(CompareVersions, ComparesGroupsAsWholeNumbers) {
    // `order` is the sign expected from compareVersions(a, b).
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Missing groups read as zero, groups compare as whole numbers ("1.10" > "1.9"), and a leading
    // v, surrounding spaces and leading zeros are ignored. One group, five groups, an empty text
    // or a suffix make a string no version.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},
        {"1.2.0.0", "1.2", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"0.5.1", "0.5.1", 0},
        {"0.6.0", "0.5.1", 1},
        {"0.5.1", "0.5.1.1", -1},
        {"2.0", "1.99.99.99", 1},
        {"v1.2.3", " V1.2.3 ", 0},
        {"01.002", "1.2", 0},
        {"1.100000000000000000000", "1.99999999999999999999", 1},  // beyond any integer type
        // Anything that is not a version compares equal.
        {"1", "2.0", 0},
        {"1.2.3.4.5", "0.1", 0},
        {"", "1.0", 0},
        {"1.0-beta", "0.1", 0},
        {"latest", "latest", 0},
    };
    // Both directions are checked, so the result must be antisymmetric: "1.10" vs "1.9" gives 1
    // and the swap gives -1. An equal case expects 0 both ways.
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// Percent-decoding happens before the name is matched, and surrounding spaces are trimmed after
// it. So "%20quorvel_…%20" passes, while a space inside the version ("_%201.2.0") fails.
TEST(VersionFromInstallerUrl, ReadsTheInstallerFileNameOfTheLastSegment) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"https://example.com/dl/quorvel_1.2.0_x64-setup.exe", "1.2.0"},
        {"https://example.com/dl/Quorvel_1.2.0_x64-setup.exe", "1.2.0"},
        {"https://example.com/dl/QUORVEL_1.2.0_X64-SETUP.EXE", "1.2.0"},
        {"https://example.com/quorvel_v2.3_x64-setup.exe", "2.3"},
        {"https://example.com/quorvel_1.2.3.4_x64-setup.exe", "1.2.3.4"},
        {"https://example.com/dl/quorvel_1.2.0_x64-setup.exe?sig=abc#frag", "1.2.0"},
        {"https://example.com/dl/%20quorvel_1.2.0_x64-setup.exe%20", "1.2.0"},
        {"https://example.com/dl/quorvel%5F1.2.0%5Fx64-setup.exe", "1.2.0"},
        // This project's own Linux package.
        {"https://example.com/dl/quorvel_0.6.0_amd64.deb", "0.6.0"},
        {"https://example.com/dl/Quorvel_0.6.0_AMD64.DEB", "0.6.0"},
        // Not an installer name of this build, or no version in it.
        {"https://example.com/dl/quorvel-1.2.0.msi", ""},
        {"https://example.com/dl/quorvel_1.2.0_x64-setup.exe/", ""},
        {"https://example.com/quorvel_1.2.0_x64-setup.exe/readme.txt", ""},
        {"https://example.com/dl/quorvel_1_x64-setup.exe", ""},
        {"https://example.com/dl/quorvel_1.2.3.4.5_x64-setup.exe", ""},
        {"https://example.com/dl/quorvel_latest_x64-setup.exe", ""},
        {"https://example.com/dl/quorvel__x64-setup.exe", ""},
        {"https://example.com/dl/quorvel_%201.2.0_x64-setup.exe", ""},
        {"https://example.com/dl/myquorvel_1.2.0_x64-setup.exe", ""},
        {"https://example.com/dl/quorvel_1.2.0_x86-setup.exe", ""},
        {"https://example.com/dl/quorvel_1.2.0_arm64.deb", ""},
        // An encoded slash belongs to the last segment.
        {"https://example.com/dl/x%2Fquorvel_1.2.0_x64-setup.exe", ""},
        {"https://example.com/", ""},
        {"", ""},
    };
    // An empty expected string means no version could be read.
    for (const auto& [url, version] : cases) {
        EXPECT_EQ(versionFromInstallerUrl(QUrl(QString::fromLatin1(url))), version) << url;
    }
}

TEST(LatestDownloadAddress, FollowsTheBaseWithoutItsTrailingSlashes) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"https://example.com", "https://example.com/api/downloads/quorvel/latest"},
        {"https://example.com//", "https://example.com/api/downloads/quorvel/latest"},
        {" https://example.com/site/ ", "https://example.com/site/api/downloads/quorvel/latest"},
        {"", ""},
        {"/", ""},
    };
    for (const auto& [base, address] : cases) {
        EXPECT_EQ(latestDownloadAddress(base), address) << base.toStdString();
    }
}


// The base here ends in a slash, so the first request also checks that latestDownloadAddress drops
// it. The 301 carries a relative Location that must resolve against the server.
TEST_F(UpdateCheckerTest, FollowsRedirectsWithHeadToTheInstallerAndOffersIt) {
    server.setResponse(kLatest, CannedResponse::redirect(302, server.url("/hop").toEncoded()));
    server.setResponse("/hop",
                       CannedResponse::redirect(301, "/downloads/Quorvel_1.2.0_x64-setup.exe"));
    server.setResponse("/downloads/Quorvel_1.2.0_x64-setup.exe", {200});
    make(server.url(QStringLiteral("/")).toString());

    checkAndWait(Trigger::Manual);

    // All three hops stay HEAD, so no installer body is downloaded. methodsAndTargets() folds a
    // resent request into one, and wireTrace() shows the raw traffic when this fails.
    EXPECT_EQ(methodsAndTargets(),
              (std::vector<QByteArray>{"HEAD " + kLatest, "HEAD /hop",
                                       "HEAD /downloads/Quorvel_1.2.0_x64-setup.exe"}))
        << wireTrace();
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("Cache-Control"), "no-cache") << request.target.toStdString();
    }
    // A single request from the checker proves the redirects were followed by the HTTP client, not
    // by the checker asking again.
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_TRUE(http.sent[0].followRedirects);
    EXPECT_TRUE(http.sent[0].bypassCache);

    // The version comes from the final URL's file name, and that final URL becomes the installer
    // address.
    ASSERT_TRUE(checker->availableUpdate().has_value());
    EXPECT_EQ(checker->availableUpdate()->version, "1.2.0");
    EXPECT_EQ(checker->availableUpdate()->installerUrl,
              server.url(QStringLiteral("/downloads/Quorvel_1.2.0_x64-setup.exe")));
    // Fields not set here must equal those of a default-constructed UpdatePanel. The running
    // version "0.5.1" is shown as "v0.5.1".
    UpdatePanel expected;
    expected.currentVersion = "v0.5.1";
    expected.downloadVisible = expected.downloadEnabled = true;
    expected.downloadText = "Download v1.2.0";
    expected.skipVisible = expected.skipEnabled = true;
    expected.skipText = "Skip v1.2.0";
    expected.status = "Update v1.2.0 is available.";
    EXPECT_EQ(checker->panel(), expected);
    // The time-out ended with the check.
    EXPECT_EQ(time.pendingTimers(), 0);
}

// Parameterised over the status a server gives to a refused HEAD.
class HeadRefusedTest : public UpdateCheckerTest, public ::testing::WithParamInterface<int> {};

// Responses are keyed by method, so HEAD gets the refusal while GET on the same target gets the
// redirect.
TEST_P(HeadRefusedTest, AsksAgainWithGet) {
    server.setResponse("HEAD", kLatest, {GetParam()});
    server.setResponse("GET", kLatest,
                       CannedResponse::redirect(
                           302, server.url("/files/quorvel_0.6.0_x64-setup.exe").toEncoded()));
    server.setResponse("/files/quorvel_0.6.0_x64-setup.exe", {200, {}, "installer bytes"});
    make();

    checkAndWait(Trigger::Manual);

    // After the refusal the checker asks once more with GET, and the client follows the redirect
    // with GET too.
    EXPECT_EQ(methodsAndTargets(),
              (std::vector<QByteArray>{"HEAD " + kLatest, "GET " + kLatest,
                                       "GET /files/quorvel_0.6.0_x64-setup.exe"}))
        << wireTrace();
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_TRUE(http.sent[1].followRedirects);
    EXPECT_TRUE(http.sent[1].bypassCache);
    EXPECT_EQ(checker->panel().status, "Update v0.6.0 is available.");
}

// Only these two statuses lead to the GET retry; the refusal test below shows other codes do not.
INSTANTIATE_TEST_SUITE_P(MethodNotAllowedOrNotImplemented, HeadRefusedTest,
                         ::testing::Values(405, 501));

// Other refusals are final: no second request, the status shows the code, the stamp stays.
TEST_F(UpdateCheckerTest, AServerRefusalFailsWithItsStatus) {
    // Each round builds a new checker and clears the log, so the log count and the request count
    // belong to that round alone.
    for (const int status : {404, 500, 403}) {
        SCOPED_TRACE(status);
        server.setResponse(kLatest, {status});
        make();
        log.clear();
        const int before = static_cast<int>(server.requests().size());

        checkAndWait(Trigger::Manual);

        EXPECT_EQ(static_cast<int>(server.requests().size()), before + 1);
        EXPECT_EQ(checker->panel().status,
                  QStringLiteral("Update check failed: Update server returned %1.").arg(status));
        EXPECT_TRUE(checker->panel().statusIsError);
        EXPECT_FALSE(checker->panel().downloadVisible);
        EXPECT_EQ(log.count("[settings] app update check failed"), 1);
    }
    // `saves` is never cleared, so this checks that none of the three failures wrote the stamp.
    EXPECT_TRUE(saves.empty());
}

TEST_F(UpdateCheckerTest, AnInstallerNameWithoutTheVersionFails) {
    // The redirect resolves to a file whose name versionFromInstallerUrl rejects, so the check
    // fails after a successful request.
    publish(QStringLiteral("quorvel-1.2.0.msi"));
    make();

    checkAndWait(Trigger::Manual);

    EXPECT_EQ(checker->panel().status,
              "Update check failed: Could not parse version from update download URL.");
    EXPECT_TRUE(checker->panel().statusIsError);
    EXPECT_FALSE(checker->availableUpdate().has_value());
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(log.contains("[settings] app update check failed"));
}

// An automatic check reports a failure as plain status text with statusIsError off, unlike a
// manual one.
TEST_F(UpdateCheckerTest, AnAutomaticFailureIsANeutralNotice) {
    server.setResponse(kLatest, {404});
    make();

    checkAndWait(Trigger::Automatic);

    EXPECT_EQ(checker->panel().status, kAutomaticFailed);
    EXPECT_FALSE(checker->panel().statusIsError);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(log.contains("[settings] app update check failed"));
    // The stamp was left alone, so the next opening of the window checks again.
    EXPECT_TRUE(checker->isAutomaticCheckDue());
}

TEST_F(UpdateCheckerTest, AnUnreachableServerShowsTheConnectionError) {
    // Nothing listens on this port, and the client's error text follows the "Update check failed:
    // " prefix.
    make(LoopbackHttpServer::closedPortUrl().toString());

    checkAndWait(Trigger::Manual);

    EXPECT_EQ(checker->panel().status, "Update check failed: Connection refused");
    EXPECT_TRUE(checker->panel().statusIsError);
    EXPECT_TRUE(saves.empty());
}

// A success without a final address can't come from the network client; it is refused all the
// same.
TEST_F(UpdateCheckerTest, AnAnswerWithoutAFinalAddressFails) {
    // This client keeps the completion callback instead of sending anything, so the test can
    // answer by hand with a response the network client would not give.
    class Answering final : public host::HttpClient {
    public:
        RequestId send(host::HttpRequest, std::function<void(host::HttpResponse)> done) override {
            pending = std::move(done);
            return 1;
        }
        void abort(RequestId) override { pending = nullptr; }
        std::function<void(host::HttpResponse)> pending;
    } answering;
    // The services are assembled here because make() always wires the fixture's recording client.
    // This save only records and leaves `stored` as it was.
    UpdateChecker::Services services;
    services.http = &answering;
    services.scheduler = &time;
    services.clock = &time;
    services.opener = &opener;
    services.runningVersion = "0.5.1";
    services.vendorBaseUrl = "https://example.com";
    services.preferences = [this] { return stored; };
    services.saveSilently = [this](const model::Preferences& p) { saves.push_back(p); };
    UpdateChecker own(std::move(services));

    own.check(Trigger::Manual);
    ASSERT_TRUE(answering.pending);
    host::HttpResponse response;
    response.status = 200;
    // A final URL of spaces counts as none.
    response.finalUrl = QUrl(QStringLiteral("  "));
    // std::exchange empties `pending` before the callback runs, so an abort() during the callback
    // finds nothing left to cancel.
    std::exchange(answering.pending, nullptr)(response);

    // The checker stops checking inside the callback, with no event loop between.
    EXPECT_FALSE(own.isChecking());
    EXPECT_EQ(own.panel().status,
              "Update check failed: Update server did not provide a download URL.");
    EXPECT_TRUE(saves.empty());
}

TEST_F(UpdateCheckerTest, UpToDateWritesTheStampAndSaysWhen) {
    // Equal, shorter ("0.5" reads as 0.5.0) and older versions all count as up to date against
    // "0.5.1".
    for (const QString& found : {QStringLiteral("quorvel_0.5.1_x64-setup.exe"),
                                 QStringLiteral("quorvel_0.5_x64-setup.exe"),
                                 QStringLiteral("quorvel_0.4.9_x64-setup.exe")}) {
        SCOPED_TRACE(found.toStdString());
        publish(found);
        make();
        // Moving the clock a minute gives each round its own stamp. Because `saves` builds up
        // across rounds, only its last entry belongs to this round.
        time.advance(60'000);
        const qint64 now = time.nowMs();

        checkAndWait(Trigger::Manual);

        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(saves.back().updateLastCheckedAtEpochMs, now);
        // formatMoment wraps the milliseconds in angle brackets, and moment() rebuilds that text.
        EXPECT_EQ(
            checker->panel().status,
            QStringLiteral("You are up to date on v0.5.1. Last checked: %1.").arg(moment(now)));
        EXPECT_FALSE(checker->panel().statusIsError);
        EXPECT_FALSE(checker->availableUpdate().has_value());
        EXPECT_FALSE(checker->panel().downloadVisible);
        EXPECT_FALSE(checker->panel().skipVisible);
    }
}

// The stamp is written before the versions are compared, so a found update also counts as a check.
TEST_F(UpdateCheckerTest, ANewerVersionAlsoWritesTheStampAndKeepsEverythingElse) {
    publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
    // The skipped version differs from the one found, so the update is still offered. The other
    // fields give the save something to carry along.
    stored.sittingIntervalMinutes = 42;
    stored.updateSkippedVersion = "0.5.9";
    stored.updateLastCheckedAtEpochMs = time.nowMs() - 3 * kDay;
    make();

    checkAndWait(Trigger::Automatic);

    // Only one save is made, and expected takes every field from `stored` and the stamp from the
    // virtual clock.
    ASSERT_EQ(saves.size(), 1u);
    model::Preferences expected = stored;
    expected.updateLastCheckedAtEpochMs = time.nowMs();
    EXPECT_EQ(saves[0], expected);
    EXPECT_EQ(checker->panel().status, "Update v0.6.0 is available.");
}

}  // namespace
