#pragma once

// The update checker against a loopback server: a recorder around the real HTTP client, a
// link opener that records, virtual time for the time-out, and preferences saved in memory.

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
inline void PrintTo(const UpdatePanel& p, std::ostream* os) {
    *os << "{" << p.currentVersion.toStdString() << (p.autoCheckEnabled ? " auto" : " auto-off")
        << (p.checkEnabled ? " check" : " check-off") << " download["
        << (p.downloadVisible ? "shown " : "hidden ") << (p.downloadEnabled ? "on " : "off ")
        << p.downloadText.toStdString() << "] skip[" << (p.skipVisible ? "shown " : "hidden ")
        << (p.skipEnabled ? "on " : "off ") << p.skipText.toStdString() << "] \""
        << p.status.toStdString() << (p.statusIsError ? "\" error}" : "\"}");
}
}  // namespace quorvel::settings_window

namespace quorvel::testing {

const QByteArray kLatest = "/api/downloads/quorvel/latest";
const qint64 kDay = 86'400'000;
const QString kAutomaticFailed =
    QStringLiteral("Automatic update check failed. Use \"Check for updates now\" to retry.");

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

class RecordingBrowser final : public host::UrlOpener {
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

    // The requests that reached the server, a request repeated at once counted once: Qt's HTTP
    // layer may send an idempotent request again when its connection was lost on a busy machine.
    // What the checker itself sent is counted by `http.sent`.
    std::vector<QByteArray> methodsAndTargets() const {
        std::vector<QByteArray> out;
        for (const auto& request : server.requests()) {
            const QByteArray line = request.method + ' ' + request.target;
            if (out.empty() || out.back() != line) out.push_back(line);
        }
        return out;
    }

    // Each request with the connection that carried it, for failure messages.
    std::string wireTrace() const {
        std::string out;
        for (const auto& request : server.requests())
            out += "#" + std::to_string(request.connection) + " " +
                   (request.method + ' ' + request.target).toStdString() + "\n";
        return out + "closed connections: " + std::to_string(server.closedConnections());
    }

    static QString moment(qint64 ms) { return QStringLiteral("<%1>").arg(ms); }

    LoopbackHttpServer server;
    host::LazyHttpClient qtHttp;  // through the module, as the application sends
    RecordingHttp http{qtHttp};
    VirtualTime time;
    RecordingBrowser opener;
    host::LogCapture log;
    model::Preferences stored;
    std::vector<model::Preferences> saves;
    bool saveFails = false;
    int panelChanges = 0;
    std::unique_ptr<UpdateChecker> checker;
};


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


}  // namespace quorvel::testing
