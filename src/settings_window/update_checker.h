#pragma once

#include "host/clock.h"
#include "host/http_client.h"
#include "host/links.h"
#include "model/preferences.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The "Application updates" panel of the General tab, without its widgets: asks the vendor's
// latest-download address where it leads, reads the version out of the installer's file name and
// tells the user whether a newer one is out. It opens the download in the browser or skips that
// version for automatic checks; it never downloads or installs anything itself.
namespace quorvel::settings_window {

// The whole check, both requests included, must end within this time.
inline constexpr qint64 kUpdateCheckTimeoutMs = 15'000;
// An automatic check runs when the window opens at least this long after the last check.
inline constexpr qint64 kAutomaticUpdateCheckIntervalMs = 86'400'000;

// Compares two version texts group by group as whole numbers, a missing group counting as 0:
// negative when a is older, 0 when equal, positive when newer. A text that is not a version
// (see model::normalizeVersion) compares equal to anything.
int compareVersions(const QString& a, const QString& b);

// The normalised version in the installer file name that `url` ends at, or empty. The last
// segment of the path, URL-decoded and trimmed, must be one of this platform's installer names
// (letters in either case): "quorvel_{version}_x64-setup.exe" everywhere, and on Linux also
// "quorvel_{version}_amd64.deb".
QString versionFromInstallerUrl(const QUrl& url);

// The vendor's latest-download address: the base without its trailing slashes, followed by
// "/api/downloads/quorvel/latest"; empty when there is no base (the check can't run then).
QString latestDownloadAddress(const QString& vendorBaseUrl);

// An epoch-ms moment as a local date and time in the user's locale.
QString formatLocalMoment(qint64 epochMs);

// A newer installer found by the last check.
struct AvailableUpdate {
    QString version;  // normalised
    QUrl installerUrl;
    bool operator==(const AvailableUpdate&) const = default;
};

// What the panel shows; the page draws it as it is.
struct UpdatePanel {
    QString currentVersion = QStringLiteral("--");  // "v0.5.1" once the panel rules ran
    // The automatic-check choice and the check button: only in a build that knows where to ask.
    // Without an address the status line says where updates come from instead.
    bool checksShown = true;
    bool autoCheckEnabled = true;                   // whether the checkbox can be used
    bool checkEnabled = true;
    bool downloadVisible = false;
    bool downloadEnabled = false;
    QString downloadText = QStringLiteral("Download latest update");
    bool skipVisible = false;
    bool skipEnabled = false;
    QString skipText = QStringLiteral("Skip this version");
    QString status;
    bool statusIsError = false;

    bool operator==(const UpdatePanel&) const = default;
};

class UpdateChecker final : public QObject {
    Q_OBJECT
public:
    struct Services {
        host::HttpClient* http = nullptr;
        host::Scheduler* scheduler = nullptr;
        const host::Clock* clock = nullptr;
        host::UrlOpener* opener = nullptr;
        QString runningVersion;  // the application's version ("0.5.1")
        QString vendorBaseUrl;   // may be empty: no automatic check, a manual one fails at once
        // The settings window's current preferences, and its save of a whole record that leaves
        // the footer status alone.
        std::function<model::Preferences()> preferences;
        std::function<void(const model::Preferences&)> saveSilently;
        // A moment as the status line shows it; formatLocalMoment when not set.
        std::function<QString(qint64)> formatMoment;
    };
    enum class Trigger { Manual, Automatic };

    explicit UpdateChecker(Services services, QObject* parent = nullptr);
    // A check still running is abandoned: its request is aborted and its time-out cancelled.
    ~UpdateChecker() override;
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // The status line when the window has filled its controls: when the last check ran, if ever;
    // in a build without an address, that updates come from the system's package manager.
    void writeInitialStatus();
    // The build has a latest-download address to ask.
    bool canCheck() const;
    // Automatic checks are on, there is an address, and the last check is a day old or never ran.
    bool isAutomaticCheckDue() const;
    void startAutomaticCheckIfDue();
    // Runs one check; ignored while one is running, and an automatic one without an address. A manual check reports a newer version even
    // when it is skipped; an automatic one keeps a skipped version quiet.
    void check(Trigger trigger);
    // Opens the available update's installer in the browser; a skipped version is un-skipped.
    void download();
    // Skips the available update's version for automatic checks.
    void skip();
    // Brings the panel in line with the checker and the current preferences. The page calls it
    // after each render of the settings controls (a silent save re-renders them); every action
    // above runs it too.
    void runPanelRules();

    const UpdatePanel& panel() const { return m_panel; }
    bool isChecking() const { return m_checking; }
    const std::optional<AvailableUpdate>& availableUpdate() const { return m_update; }

signals:
    void panelChanged();

private:
    void sendRequest(const QByteArray& method);
    void onResponse(const QByteArray& method, const host::HttpResponse& response);
    void onTimeout();
    void found(const QString& version, const QUrl& installerUrl);
    void failed(const QString& error);
    void finishCheck();
    void stopRequest();
    void setStatus(const QString& text, bool isError = false);
    QString moment(qint64 epochMs) const;

    Services m_services;
    QString m_address;  // the latest-download address, empty when not configured
    bool m_checking = false;
    Trigger m_trigger = Trigger::Manual;
    host::HttpClient::RequestId m_request = 0;
    host::TimerId m_timeout = 0;
    std::optional<AvailableUpdate> m_update;
    QString m_status;
    bool m_statusIsError = false;
    UpdatePanel m_panel;
};

}  // namespace quorvel::settings_window
