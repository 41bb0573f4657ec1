/*
 * Manages one desktop autostart file and the first-run rule that creates it. Paths come from
 * XDG_CONFIG_HOME or the home folder, and from an installed location an environment variable can
 * override. contents() builds the entry text with execArgument() quoting the program path, and
 * create() hands it to FileStore. applyAutostartDefault() ties these to AppOptions: it acts only
 * for a run from the installed location with no entry recorded yet, then records one so later runs
 * skip the step.
 */
#include "host/autostart.h"

#include "host/file_store.h"
#include "host/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace quorvel::host {

namespace {
constexpr char kEntryName[] = "com.brenwick.quorvel.desktop";
constexpr char kDefaultInstalledPath[] = "/usr/bin/quorvel";
// Seconds after login: the panel (and its tray) is there by then on every desktop we know.
constexpr int kStartDelaySeconds = 5;
}  // namespace

QString AutostartEntry::defaultPath() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    return configHome + QStringLiteral("/autostart/") + QString::fromLatin1(kEntryName);
}

QString AutostartEntry::installedExecutablePath() {
    const QString chosen = qEnvironmentVariable("QUORVEL_INSTALLED_PATH");
    return chosen.isEmpty() ? QString::fromLatin1(kDefaultInstalledPath) : chosen;
}

bool AutostartEntry::exists() const {
    return QFileInfo::exists(m_path);
}

Status AutostartEntry::create(const QString& executablePath) const {
    return FileStore::writePersistedText(m_path, contents(executablePath));
}

Status AutostartEntry::remove() const {
    // QFileInfo::exists follows links, so a symlink whose target is gone reports false; the
    // isSymLink test still lets such a link be removed.
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink()) return Status::success();
    QFile file(m_path);
    if (!file.remove()) {
        return Status::failure(
            QStringLiteral("Failed removing %1: %2").arg(m_path, file.errorString()));
    }
    return Status::success();
}

QByteArray AutostartEntry::contents(const QString& executablePath) {
    // In a desktop entry's string values a backslash is itself escaped.
    QString exec = execArgument(executablePath);
    // Each backslash that execArgument() added reaches the file as two and is read back as one.
    exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    const QString text =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quorvel\n"
            "Comment=Stand up at regular intervals: sitting countdown, reminders and "
            "guided breaks\n"
            "Exec=%1 --autostart\n"
            "Icon=quorvel\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n"
            "X-GNOME-Autostart-Phase=Applications\n"
            "X-GNOME-Autostart-Delay=%2\n"
            "X-KDE-autostart-after=panel\n"
            "X-KDE-autostart-phase=2\n"
            "X-MATE-Autostart-Delay=%2\n")
            // Both at once: a %1 in the path is not a place to fill.
            .arg(exec, QString::number(kStartDelaySeconds));
    return text.toUtf8();
}

QString execArgument(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = path;
    // Doubling happens before the quoting test, and % is not reserved, so /opt/50%/run stays
    // unquoted as /opt/50%%/run.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool quote =
        std::any_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); });
    // Example: /usr/bin/x passes through unchanged; /opt/my app/x has a space and becomes "/opt/my
    // app/x".
    if (!quote) return text;
    QString quoted;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool runsFromInstalledLocation(const QString& executablePath, const QString& installedPath) {
    if (executablePath.isEmpty() || installedPath.isEmpty()) return false;
    const QFileInfo running(executablePath);
    const QFileInfo installed(installedPath);
    // Without this check a missing installed file and a missing running file would both give empty
    // canonical paths and compare equal.
    if (!installed.exists()) return false;
    return running.canonicalFilePath() == installed.canonicalFilePath();
}

bool shouldCreateAutostartEntry(bool runsFromInstalledLocation, bool createdBefore) {
    return runsFromInstalledLocation && !createdBefore;
}

bool applyAutostartDefault(const AutostartEntry& entry, AppOptions& options,
                           const QString& executablePath, const QString& installedPath) {
    if (!shouldCreateAutostartEntry(runsFromInstalledLocation(executablePath, installedPath),
                                    options.autostartEntryMade())) {
        return false;
    }
    bool wrote = false;
    // An entry already on disk is kept as it is, yet it still counts as made below, so the
    // function returns false without writing.
    if (!entry.exists()) {
        const Status created = entry.create(executablePath);
        if (!created) {
            // Tried again at the next start.
            qCWarning(lcSettings).noquote() << "start at login:" << created.error;
            return false;
        }
        wrote = true;
        qCInfo(lcSettings).noquote() << "start at login: made" << entry.filePath();
    }
    // Reached only after a successful create or with an entry already present; a failed create
    // returned above, leaving the flag false.
    options.setAutostartEntryMade(true);
    return wrote;
}

}  // namespace quorvel::host
