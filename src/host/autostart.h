#pragma once

#include "host/app_options.h"
#include "host/window_system.h"

#include <QByteArray>
#include <QString>

// Starting at login through the desktop's own mechanism: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/com.brenwick.quorvel.desktop. Whether the entry exists is the
// setting, so the desktop's own startup-applications settings stay in charge of it.
namespace quorvel::host {

class AutostartEntry {
public:
    // $XDG_CONFIG_HOME/autostart/com.brenwick.quorvel.desktop (~/.config when unset).
    static QString defaultPath();
    // Where the package installs the program; QUORVEL_INSTALLED_PATH names another place.
    static QString installedExecutablePath();

    explicit AutostartEntry(QString filePath = defaultPath()) : m_path(std::move(filePath)) {}

    QString filePath() const { return m_path; }
    bool exists() const;
    // Writes the entry that starts `executablePath` with --autostart (atomically, its folders
    // 0700).
    Status create(const QString& executablePath) const;
    // Removes the entry; success when there was none.
    Status remove() const;

    // The entry's text: starts the program after the panel, a little after login.
    static QByteArray contents(const QString& executablePath);

private:
    QString m_path;
};

// The Exec= form of a program path: as it is when it needs no quoting, else in double quotes
// with ", `, $ and \ escaped; a % is doubled. (The desktop entry's own escaping of \ applies on
// top: see AutostartEntry::contents.)
QString execArgument(const QString& path);

// Whether this run comes from the installed program: `executablePath` and `installedPath` name
// the same file.
bool runsFromInstalledLocation(const QString& executablePath, const QString& installedPath);

// The start-at-login default: the installed program creates the entry on its first run, once;
// an entry the user removed is never made again, and a build-tree run never makes one unasked.
bool shouldCreateAutostartEntry(bool runsFromInstalledLocation, bool createdBefore);

// Applies that default at start-up: makes the entry for `executablePath` when the rule says so
// and records in `options` that it was made (also when the user had already made one). True
// when it wrote the entry.
bool applyAutostartDefault(const AutostartEntry& entry, AppOptions& options,
                           const QString& executablePath, const QString& installedPath);

}  // namespace quorvel::host
