#include "settings_window/update_checker.h"
#include "host/logging.h"
#include "support/loopback_http_server.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace quorvel;
using namespace quorvel::settings_window;
using quorvel::testing::CannedResponse;
using quorvel::testing::LoopbackHttpServer;
using quorvel::testing::VirtualTime;
using quorvel::testing::waitUntil;
using Trigger = UpdateChecker::Trigger;

namespace quorvel::settings_window {
void PrintTo(const UpdatePanel& p, std::ostream* os) {
    *os << "{" << p.currentVersion.toStdString() << (p.autoCheckEnabled ? " auto" : " auto-off")
        << (p.checkEnabled ? " check" : " check-off") << " download["
        << (p.downloadVisible ? "shown " : "hidden ") << (p.downloadEnabled ? "on " : "off ")
        << p.downloadText.toStdString() << "] skip[" << (p.skipVisible ? "shown " : "hidden ")
        << (p.skipEnabled ? "on " : "off ") << p.skipText.toStdString() << "] \""
        << p.status.toStdString() << (p.statusIsError ? "\" error}" : "\"}");
}
}  // namespace quorvel::settings_window

namespace {

const QByteArray kLatest = "/api/downloads/quorvel/latest";
const qint64 kDay = 86'400'000;
const QString kAutomaticFailed =
    QStringLiteral("Automatic update check failed. Use \"Check for updates now\" to retry.");

// ---- Version rules ------------------------------------------------------------------------------

TEST(CompareVersions, ComparesGroupsAsWholeNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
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
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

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

// ---- The checker
// ---------------------------------------------------------------------------------

// Passes requests on to the real client and keeps what was asked.
class RecordingHttp final : public host::HttpClient {
public:
    explicit RecordingHttp(host::HttpClient& inner) : m_inner(inner) {}
    RequestId send(host::HttpRequest request,
                   std::function<void(host::HttpResponse)> done) override {
        sent.push_back(request);
        return m_inner.send(std::move(request), std::move(done));
    }
    void abort(RequestId id) override {
        ++aborts;
        m_inner.abort(id);
    }

    std::vector<host::HttpRequest> sent;
    int aborts = 0;

private:
    host::HttpClient& m_inner;
};

class RecordingOpener final : public host::UrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return accepts;
    }
    bool accepts = true;
    std::vector<QUrl> opened;
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // The latest-download address leads to `fileName` on the same server.
    void publish(const QString& fileName) {
        const QString path = QStringLiteral("/files/") + fileName;
        server.setResponse(kLatest, CannedResponse::redirect(302, server.url(path).toEncoded()));
        server.setResponse(path.toUtf8(), {200, {{"Content-Type", "application/octet-stream"}}});
    }

    UpdateChecker& make(const QString& baseUrl, const QString& running = QStringLiteral("0.5.1")) {
        UpdateChecker::Services services;
        services.http = &http;
        services.scheduler = &time;
        services.clock = &time;
        services.opener = &opener;
        services.runningVersion = running;
        services.vendorBaseUrl = baseUrl;
        services.preferences = [this] { return stored; };
        // A save that completes at once, as the settings window's does once it has written.
        services.saveSilently = [this](const model::Preferences& preferences) {
            if (saveFails) throw std::runtime_error("disk is full");
            saves.push_back(preferences);
            stored = preferences;
        };
        services.formatMoment = [](qint64 ms) { return QStringLiteral("<%1>").arg(ms); };
        checker = std::make_unique<UpdateChecker>(std::move(services));
        QObject::connect(checker.get(), &UpdateChecker::panelChanged, [this] { ++panelChanges; });
        return *checker;
    }
    UpdateChecker& make() { return make(server.url().toString()); }

    // Runs a check and waits for the server's answer.
    void checkAndWait(Trigger trigger) {
        checker->check(trigger);
        ASSERT_TRUE(waitUntil([&] { return !checker->isChecking(); }));
    }

    std::vector<QByteArray> methodsAndTargets() const {
        std::vector<QByteArray> out;
        for (const auto& request : server.requests())
            out.push_back(request.method + ' ' + request.target);
        return out;
    }

    static QString moment(qint64 ms) { return QStringLiteral("<%1>").arg(ms); }

    LoopbackHttpServer server;
    host::QtHttpClient qtHttp;
    RecordingHttp http{qtHttp};
    VirtualTime time;
    RecordingOpener opener;
    host::LogCapture log;
    model::Preferences stored;
    std::vector<model::Preferences> saves;
    bool saveFails = false;
    int panelChanges = 0;
    std::unique_ptr<UpdateChecker> checker;
};

TEST_F(UpdateCheckerTest, FollowsRedirectsWithHeadToTheInstallerAndOffersIt) {
    server.setResponse(kLatest, CannedResponse::redirect(302, server.url("/hop").toEncoded()));
    server.setResponse("/hop",
                       CannedResponse::redirect(301, "/downloads/Quorvel_1.2.0_x64-setup.exe"));
    server.setResponse("/downloads/Quorvel_1.2.0_x64-setup.exe", {200});
    make(server.url(QStringLiteral("/")).toString());

    checkAndWait(Trigger::Manual);

    EXPECT_EQ(methodsAndTargets(),
              (std::vector<QByteArray>{"HEAD " + kLatest, "HEAD /hop",
                                       "HEAD /downloads/Quorvel_1.2.0_x64-setup.exe"}));
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("Cache-Control"), "no-cache") << request.target.toStdString();
    }
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_TRUE(http.sent[0].followRedirects);
    EXPECT_TRUE(http.sent[0].bypassCache);

    ASSERT_TRUE(checker->availableUpdate().has_value());
    EXPECT_EQ(checker->availableUpdate()->version, "1.2.0");
    EXPECT_EQ(checker->availableUpdate()->installerUrl,
              server.url(QStringLiteral("/downloads/Quorvel_1.2.0_x64-setup.exe")));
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

class HeadRefusedTest : public UpdateCheckerTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeadRefusedTest, AsksAgainWithGet) {
    server.setResponse("HEAD", kLatest, {GetParam()});
    server.setResponse("GET", kLatest,
                       CannedResponse::redirect(
                           302, server.url("/files/quorvel_0.6.0_x64-setup.exe").toEncoded()));
    server.setResponse("/files/quorvel_0.6.0_x64-setup.exe", {200, {}, "installer bytes"});
    make();

    checkAndWait(Trigger::Manual);

    EXPECT_EQ(methodsAndTargets(),
              (std::vector<QByteArray>{"HEAD " + kLatest, "GET " + kLatest,
                                       "GET /files/quorvel_0.6.0_x64-setup.exe"}));
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_TRUE(http.sent[1].followRedirects);
    EXPECT_TRUE(http.sent[1].bypassCache);
    EXPECT_EQ(checker->panel().status, "Update v0.6.0 is available.");
}

INSTANTIATE_TEST_SUITE_P(MethodNotAllowedOrNotImplemented, HeadRefusedTest,
                         ::testing::Values(405, 501));

// Other refusals are final: no second request, the status shows the code, the stamp stays.
TEST_F(UpdateCheckerTest, AServerRefusalFailsWithItsStatus) {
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
    EXPECT_TRUE(saves.empty());
}

TEST_F(UpdateCheckerTest, AnInstallerNameWithoutTheVersionFails) {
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
    make(LoopbackHttpServer::closedPortUrl().toString());

    checkAndWait(Trigger::Manual);

    EXPECT_EQ(checker->panel().status, "Update check failed: Connection refused");
    EXPECT_TRUE(checker->panel().statusIsError);
    EXPECT_TRUE(saves.empty());
}

// A success without a final address can't come from the network client; it is refused all the
// same.
TEST_F(UpdateCheckerTest, AnAnswerWithoutAFinalAddressFails) {
    class Answering final : public host::HttpClient {
    public:
        RequestId send(host::HttpRequest, std::function<void(host::HttpResponse)> done) override {
            pending = std::move(done);
            return 1;
        }
        void abort(RequestId) override { pending = nullptr; }
        std::function<void(host::HttpResponse)> pending;
    } answering;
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
    response.finalUrl = QUrl(QStringLiteral("  "));
    std::exchange(answering.pending, nullptr)(response);

    EXPECT_FALSE(own.isChecking());
    EXPECT_EQ(own.panel().status,
              "Update check failed: Update server did not provide a download URL.");
    EXPECT_TRUE(saves.empty());
}

TEST_F(UpdateCheckerTest, UpToDateWritesTheStampAndSaysWhen) {
    for (const QString& found : {QStringLiteral("quorvel_0.5.1_x64-setup.exe"),
                                 QStringLiteral("quorvel_0.5_x64-setup.exe"),
                                 QStringLiteral("quorvel_0.4.9_x64-setup.exe")}) {
        SCOPED_TRACE(found.toStdString());
        publish(found);
        make();
        time.advance(60'000);
        const qint64 now = time.nowMs();

        checkAndWait(Trigger::Manual);

        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(saves.back().updateLastCheckedAtEpochMs, now);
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
    stored.sittingIntervalMinutes = 42;
    stored.updateSkippedVersion = "0.5.9";
    stored.updateLastCheckedAtEpochMs = time.nowMs() - 3 * kDay;
    make();

    checkAndWait(Trigger::Automatic);

    ASSERT_EQ(saves.size(), 1u);
    model::Preferences expected = stored;
    expected.updateLastCheckedAtEpochMs = time.nowMs();
    EXPECT_EQ(saves[0], expected);
    EXPECT_EQ(checker->panel().status, "Update v0.6.0 is available.");
}

class SkippedVersionTest : public UpdateCheckerTest {
protected:
    void SetUp() override {
        UpdateCheckerTest::SetUp();
        publish(QStringLiteral("quorvel_0.6.0_x64-setup.exe"));
        stored.updateSkippedVersion = "0.6.0";
        stored.updateLastCheckedAtEpochMs = time.nowMs();
        time.advance(kDay);
        make();
    }
};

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
    EXPECT_EQ(saves.size(), 2u);  // both checks wrote their stamp
}

TEST_F(SkippedVersionTest, ASkipIsMatchedAsANormalisedVersion) {
    stored.updateSkippedVersion = " v0.6.0 ";

    checkAndWait(Trigger::Automatic);

    EXPECT_FALSE(checker->availableUpdate().has_value());
    EXPECT_TRUE(checker->panel().status.contains("currently skipped"));
}

TEST_F(SkippedVersionTest, DownloadingItOpensTheInstallerAndUnskipsIt) {
    checkAndWait(Trigger::Manual);
    stored.sittingIntervalMinutes = 33;  // a change the window saved after the check
    const model::Preferences beforeDownload = stored;

    checker->download();

    EXPECT_EQ(opener.opened,
              std::vector<QUrl>{server.url(QStringLiteral("/files/quorvel_0.6.0_x64-setup.exe"))});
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
    opener.accepts = false;
    log.clear();

    checker->download();

    EXPECT_EQ(opener.opened.size(), 1u);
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
    time.advance(90'000);  // the user reads the status first
    const model::Preferences beforeSkip = stored;

    checker->skip();

    model::Preferences expected = beforeSkip;
    expected.updateSkippedVersion = "0.6.0";
    expected.updateLastCheckedAtEpochMs = time.nowMs();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves.back(), expected);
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

TEST_F(UpdateCheckerTest, WithoutAnAddressNothingIsSent) {
    for (const QString& base : {QString(), QStringLiteral("  "), QStringLiteral("/")}) {
        SCOPED_TRACE(base.toStdString());
        make(base);

        checker->check(Trigger::Manual);
        EXPECT_FALSE(checker->isChecking());
        EXPECT_EQ(checker->panel().status, "Update check failed: Update URL is not configured.");
        EXPECT_TRUE(checker->panel().statusIsError);

        checker->check(Trigger::Automatic);
        EXPECT_EQ(checker->panel().status, kAutomaticFailed);
    }
    EXPECT_TRUE(http.sent.empty());
    EXPECT_EQ(time.pendingTimers(), 0);
    EXPECT_TRUE(saves.empty());
}

TEST_F(UpdateCheckerTest, ARunningVersionThatIsNoVersionStopsTheCheck) {
    make(server.url().toString(), QStringLiteral("dev-build"));
    checker->writeInitialStatus();
    const UpdatePanel initial = checker->panel();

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
        qint64 age;  // since the last check; none when negative
        bool due;
    };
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
    EXPECT_EQ(checker->panel().currentVersion, "--");

    checker->writeInitialStatus();
    EXPECT_EQ(checker->panel().currentVersion, "v0.5.1");
    EXPECT_EQ(checker->panel().status, "Running v0.5.1. Check for updates when you are ready.");
    EXPECT_FALSE(checker->panel().statusIsError);
    EXPECT_EQ(panelChanges, 1);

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
    checker->runPanelRules();

    EXPECT_EQ(checker->panel().skipText, "Skipped v0.6.0");
    EXPECT_FALSE(checker->panel().skipEnabled);
    EXPECT_EQ(panelChanges, changes + 1);
    checker->runPanelRules();
    EXPECT_EQ(panelChanges, changes + 1);  // nothing changed, nothing to redraw
}

}  // namespace
