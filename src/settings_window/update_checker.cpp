/*
 * Finds out whether a newer installer is published and turns the outcome into the update panel's
 * state. check() arms a time-out and sends a headers-only HEAD request to the latest-download
 * address, sending it again as GET when the server refuses HEAD. The file name at the redirected
 * final address yields the version. found() and failed() both stop the time-out and the request
 * through stopRequest, then finish in finishCheck, which clears m_checking. setStatus only stages
 * the status; runPanelRules turns it and the checker's state into an UpdatePanel and emits
 * panelChanged when the panel differs.
 */
#include "settings_window/update_checker.h"
#include "host/links.h"

#include "host/logging.h"
#include "settings_window/settings_rules.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::settings_window {

namespace {

// The installer file names this build recognises, as the text around the version. The Windows
// installer's name is the one the vendor publishes; a Linux build also knows its own package.
struct InstallerName {
    QLatin1String prefix;
    QLatin1String suffix;
};
// versionFromInstallerUrl tries these in order; the first entry whose prefix and suffix match and
// whose middle normalises wins.
const InstallerName kInstallerNames[] = {
    {QLatin1String("quorvel_"), QLatin1String("_x64-setup.exe")},
#if defined(Q_OS_LINUX)
    {QLatin1String("quorvel_"), QLatin1String("_amd64.deb")},
#endif
};

const QString kNotConfigured = QStringLiteral("Update URL is not configured.");
const QString kCheckTimedOut = QStringLiteral("Update check timed out.");
const QString kNoDownloadUrl = QStringLiteral("Update server did not provide a download URL.");
const QString kUnparsable = QStringLiteral("Could not parse version from update download URL.");
const QString kInvalidRunning =
    QStringLiteral("Current app version format is invalid for update checks.");

QString normalized(const QString& text) {
    return QString::fromStdString(model::normalizeVersion(text.toStdString()));
}

QString normalized(const std::string& text) {
    return QString::fromStdString(model::normalizeVersion(text));
}

// Splits at dots into views of `version`, which must outlive the result. When find gives npos, dot
// - start is huge and substr stops at the end, so the last group is taken whole. Stripping keeps
// one character, so "1.010.00" gives "1", "10", "0".
std::vector<std::string_view> digitGroups(std::string_view version) {
    std::vector<std::string_view> groups;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        std::string_view group = version.substr(start, dot - start);
        // Leading zeros don't count, so groups of any length compare as whole numbers.
        while (group.size() > 1 && group.front() == '0') group.remove_prefix(1);
        groups.push_back(group);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return groups;
}

// With leading zeros gone, a longer digit group is the larger number, and equal-length digit
// groups order like their text: "9" against "10" gives -1 on length alone.
int compareGroups(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// "[settings] <what>", followed by the reason when there is one.
void logFailure(const char* what, const QString& reason) {
    // A blank reason is left out of the log line.
    if (reason.trimmed().isEmpty()) {
        qCWarning(lcSettings).noquote() << what;
    } else {
        qCWarning(lcSettings).noquote() << what << reason;
    }
}

}  // namespace

int compareVersions(const QString& a, const QString& b) {
    const std::string left = model::normalizeVersion(a.toStdString());
    const std::string right = model::normalizeVersion(b.toStdString());
    // A side that normalises to empty makes the two compare equal, so an unreadable version never
    // counts as newer.
    if (left.empty() || right.empty()) return 0;
    const std::vector<std::string_view> leftGroups = digitGroups(left);
    const std::vector<std::string_view> rightGroups = digitGroups(right);
    const std::size_t count = std::max(leftGroups.size(), rightGroups.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Missing groups count as "0", so "1.2" and "1.2.0" are equal while "1.2" against "1.2.1"
        // gives -1.
        const std::string_view x = i < leftGroups.size() ? leftGroups[i] : "0";
        const std::string_view y = i < rightGroups.size() ? rightGroups[i] : "0";
        if (const int order = compareGroups(x, y); order != 0) return order;
    }
    return 0;
}

QString versionFromInstallerUrl(const QUrl& url) {
    // Split the encoded path, so an encoded slash stays inside its segment.
    const QString path = url.path(QUrl::FullyEncoded);
    // With no slash lastIndexOf gives -1, and the whole path is taken.
    const QString encoded = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = QUrl::fromPercentEncoding(encoded.toUtf8()).trimmed();
    for (const InstallerName& pattern : kInstallerNames) {
        // The name must be strictly longer than prefix and suffix together, so the version between
        // them is never empty. For "quorvel_1.4.2_x64-setup.exe" (27 characters), the version is
        // the 5 characters after the 8-character prefix: "1.4.2".
        if (name.size() <= pattern.prefix.size() + pattern.suffix.size()) continue;
        if (!name.startsWith(pattern.prefix, Qt::CaseInsensitive) ||
            !name.endsWith(pattern.suffix, Qt::CaseInsensitive)) {
            continue;
        }
        const QString version = name.mid(
            pattern.prefix.size(), name.size() - pattern.prefix.size() - pattern.suffix.size());
        // The version sits in the name as it is: no spaces around it.
        if (version != version.trimmed()) continue;
        // A middle that doesn't normalise lets the next pattern try.
        const QString result = normalized(version);
        if (!result.isEmpty()) return result;
    }
    return {};
}

QString latestDownloadAddress(const QString& vendorBaseUrl) {
    return host::addressUnder(vendorBaseUrl, QStringLiteral("/api/downloads/quorvel/latest"));
}

QString formatLocalMoment(qint64 epochMs) {
    return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(epochMs),
                                      QLocale::ShortFormat);
}

UpdateChecker::UpdateChecker(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_address(latestDownloadAddress(m_services.vendorBaseUrl)) {}

UpdateChecker::~UpdateChecker() {
    stopRequest();
}

bool UpdateChecker::canCheck() const {
    return !m_address.isEmpty();
}

void UpdateChecker::writeInitialStatus() {
    // A stamp above zero means a check was recorded; zero or less means none was.
    const qint64 stamp = m_services.preferences().updateLastCheckedAtEpochMs;
    const QString running = m_services.runningVersion;
    if (!canCheck()) {
        setStatus(QStringLiteral("Running v%1. Updates come from your system's package manager.")
                      .arg(running));
        runPanelRules();
        return;
    }
    setStatus(
        stamp > 0
            ? QStringLiteral("Running v%1. Last checked: %2.").arg(running, moment(stamp))
            : QStringLiteral("Running v%1. Check for updates when you are ready.").arg(running));
    runPanelRules();
}

bool UpdateChecker::isAutomaticCheckDue() const {
    if (!canCheck()) return false;
    const model::Preferences preferences = m_services.preferences();
    if (!preferences.updateAutoCheckEnabled) return false;
    const qint64 stamp = preferences.updateLastCheckedAtEpochMs;
    // With the one-day interval, a check stamped at T is due again from T + 86,400,000 ms on.
    return stamp <= 0 || m_services.clock->nowMs() - stamp >= kAutomaticUpdateCheckIntervalMs;
}

void UpdateChecker::startAutomaticCheckIfDue() {
    if (isAutomaticCheckDue()) check(Trigger::Automatic);
}

void UpdateChecker::check(Trigger trigger) {
    // A second check while one runs is dropped; only finishCheck clears m_checking.
    if (m_checking) return;
    // Without an address there is nothing to check automatically, and nothing went wrong.
    if (trigger == Trigger::Automatic && !canCheck()) return;
    // Without a readable running version no comparison is possible. A manual check shows the
    // error, an automatic one only logs it, and no check starts.
    if (normalized(m_services.runningVersion).isEmpty()) {
        if (trigger == Trigger::Manual) {
            setStatus(kInvalidRunning, /*isError=*/true);
        } else {
            qCWarning(lcSettings).noquote()
                << kInvalidRunning + QStringLiteral(" value=") + m_services.runningVersion;
        }
        runPanelRules();
        return;
    }
    m_checking = true;
    m_trigger = trigger;
    // Dropping the previous result hides download and skip until this check ends.
    m_update.reset();
    setStatus(QStringLiteral("Checking for updates..."));
    runPanelRules();

    // Only a manual check gets here without an address; it fails visibly after the checking
    // status.
    if (m_address.isEmpty()) {
        failed(kNotConfigured);
        return;
    }
    // One time-out covers the whole check: it is not rearmed when HEAD falls back to GET.
    m_timeout = m_services.scheduler->singleShot(kUpdateCheckTimeoutMs, [this] { onTimeout(); });
    sendRequest("HEAD");
}

void UpdateChecker::sendRequest(const QByteArray& method) {
    host::HttpRequest request;
    request.method = method;
    request.url = QUrl(m_address);
    request.followRedirects = true;
    request.bypassCache = true;
    request.headersOnly = true;
    m_request =
        m_services.http->send(std::move(request), [this, method](host::HttpResponse response) {
            // The finished request's id is cleared first, so stopRequest in found or failed
            // doesn't abort it.
            m_request = 0;
            onResponse(method, response);
        });
}

void UpdateChecker::onResponse(const QByteArray& method, const host::HttpResponse& response) {
    // Status 0 or an error text means no HTTP answer arrived; the error is passed on as it is,
    // even when empty.
    if (response.status == 0 || !response.error.isEmpty()) {
        failed(response.error);
        return;
    }
    if (!isSuccess(response.status)) {
        // Servers that refuse HEAD are asked again with GET; the body is never looked at.
        if (method == "HEAD" && (response.status == 405 || response.status == 501)) {
            sendRequest("GET");
            return;
        }
        failed(QStringLiteral("Update server returned %1.").arg(response.status));
        return;
    }
    // The address after redirects is the installer the latest-download address leads to; its file
    // name carries the version.
    const QString finalAddress = response.finalUrl.toString().trimmed();
    if (finalAddress.isEmpty()) {
        failed(kNoDownloadUrl);
        return;
    }
    const QUrl installerUrl(finalAddress);
    const QString version = versionFromInstallerUrl(installerUrl);
    if (version.isEmpty()) {
        failed(kUnparsable);
        return;
    }
    found(version, installerUrl);
}

void UpdateChecker::onTimeout() {
    // Cleared before failed so that stopRequest doesn't cancel the timer that just fired; it still
    // aborts the pending request.
    m_timeout = 0;
    failed(kCheckTimedOut);
}

void UpdateChecker::found(const QString& version, const QUrl& installerUrl) {
    stopRequest();
    const qint64 stamp = m_services.clock->nowMs();
    model::Preferences preferences = m_services.preferences();
    preferences.updateLastCheckedAtEpochMs = stamp;
    // The stamp is written whatever the comparison says: the server was reached today.
    try {
        // A save that throws turns the check into a failure, and the found version is not offered.
        m_services.saveSilently(preferences);
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        return;
    }

    const QString running = m_services.runningVersion;
    // check() already required a readable running version, so this branch also covers a server
    // offering an older version than the running one.
    if (compareVersions(version, running) <= 0) {
        setStatus(QStringLiteral("You are up to date on v%1. Last checked: %2.")
                      .arg(running, moment(stamp)));
    } else {
        const bool skipped = normalized(preferences.updateSkippedVersion) == version;
        // For a skipped version an automatic check leaves m_update empty, so no download or skip
        // button appears; a manual check offers it with a note.
        if (skipped && m_trigger == Trigger::Automatic) {
            setStatus(QStringLiteral("Update v%1 is available and currently skipped. Use \"Check "
                                     "for updates now\" to review it.")
                          .arg(version));
        } else {
            m_update = AvailableUpdate{version, installerUrl};
            setStatus(
                skipped
                    ? QStringLiteral("Update v%1 is available (previously skipped).").arg(version)
                    : QStringLiteral("Update v%1 is available.").arg(version));
        }
    }
    finishCheck();
}

void UpdateChecker::failed(const QString& error) {
    stopRequest();
    logFailure("app update check failed", error);
    m_update.reset();
    // The stamp stays as it was, so the next opening of the window tries again.
    if (m_trigger == Trigger::Manual) {
        // Only a manual check shows the reason as an error; an automatic failure shows a hint, and
        // the reason goes only to the log.
        setStatus(QStringLiteral("Update check failed: ") + errorText(error), /*isError=*/true);
    } else {
        setStatus(QStringLiteral(
            "Automatic update check failed. Use \"Check for updates now\" to retry."));
    }
    finishCheck();
}

void UpdateChecker::finishCheck() {
    m_checking = false;
    runPanelRules();
}

void UpdateChecker::stopRequest() {
    if (m_timeout != 0) {
        // Both ids are reset to 0, so a second call, such as the destructor's after a check ended,
        // does nothing.
        m_services.scheduler->cancel(std::exchange(m_timeout, 0));
    }
    if (m_request != 0) {
        m_services.http->abort(std::exchange(m_request, 0));
    }
}

void UpdateChecker::download() {
    // Only an offered update can be opened, and not while a new check is running.
    if (!m_update || m_checking) return;
    const AvailableUpdate update = *m_update;
    const auto failure = [&](const QString& message) {
        logFailure("failed to open app update download", message);
        setStatus(QStringLiteral("Could not open update download: ") + errorText(message),
                  /*isError=*/true);
    };
    try {
        // Only web addresses leave the application, and the desktop may refuse those too; it
        // says no more than that.
        if (m_services.opener == nullptr ||
            !host::openExternalLink(*m_services.opener, update.installerUrl)) {
            // A missing opener or a refused address gives a failure with no reason text.
            failure(QString());
        } else {
            // Fetching a skipped version means the user wants it after all.
            model::Preferences preferences = m_services.preferences();
            // update.version is normalised, so the stored skipped version is normalised before
            // comparing.
            if (normalized(preferences.updateSkippedVersion) == update.version) {
                preferences.updateSkippedVersion.clear();
                m_services.saveSilently(preferences);
            }
            setStatus(
                QStringLiteral("Opened download for v%1 in your browser.").arg(update.version));
        }
    } catch (const std::exception& error) {
        failure(QString::fromUtf8(error.what()));
    }
    runPanelRules();
}

void UpdateChecker::skip() {
    if (!m_update || m_checking) return;
    const QString version = m_update->version;
    try {
        model::Preferences preferences = m_services.preferences();
        preferences.updateSkippedVersion = version.toStdString();
        // Skipping also stamps the check time, which puts off the next automatic check by a day.
        preferences.updateLastCheckedAtEpochMs = m_services.clock->nowMs();
        m_services.saveSilently(preferences);
        // Resetting m_update hides download and skip until a later check offers something.
        m_update.reset();
        setStatus(
            QStringLiteral("Version v%1 will be skipped during automatic checks.").arg(version));
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        logFailure("failed to skip app update version", message);
        setStatus(QStringLiteral("Could not skip this version: ") + errorText(message),
                  /*isError=*/true);
    }
    runPanelRules();
}

void UpdateChecker::runPanelRules() {
    UpdatePanel panel;
    panel.currentVersion = QStringLiteral("v") + m_services.runningVersion;
    panel.checksShown = canCheck();
    // While a check runs, every button is disabled; finishCheck runs the rules again to enable
    // them.
    panel.autoCheckEnabled = !m_checking;
    panel.checkEnabled = !m_checking;
    if (m_update) {
        const bool skipped =
            normalized(m_services.preferences().updateSkippedVersion) == m_update->version;
        panel.downloadVisible = true;
        panel.downloadEnabled = !m_checking;
        panel.downloadText = QStringLiteral("Download v%1").arg(m_update->version);
        panel.skipVisible = true;
        // After a manual check of a skipped version, the skip button stays visible but disabled
        // and reads "Skipped v…".
        panel.skipEnabled = !m_checking && !skipped;
        panel.skipText = (skipped ? QStringLiteral("Skipped v%1") : QStringLiteral("Skip v%1"))
                             .arg(m_update->version);
    }
    panel.status = m_status;
    panel.statusIsError = m_statusIsError;
    // Nothing is emitted when the panel is unchanged, so the page's call after every render causes
    // no needless redraw.
    if (panel == m_panel) return;
    m_panel = std::move(panel);
    emit panelChanged();
}

void UpdateChecker::setStatus(const QString& text, bool isError) {
    // Nothing reaches the page here; each caller follows with runPanelRules, directly or through
    // finishCheck.
    m_status = text;
    m_statusIsError = isError;
}

QString UpdateChecker::moment(qint64 epochMs) const {
    return m_services.formatMoment ? m_services.formatMoment(epochMs) : formatLocalMoment(epochMs);
}

}  // namespace quorvel::settings_window
