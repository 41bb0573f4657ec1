/*
 * Registers the application's name, organisation domain and version with Qt, and resolves the
 * per-user data folder. That folder is APPDATA on Windows and Application Support under the home
 * folder on macOS. Elsewhere it is XDG_DATA_HOME when absolute, else ~/.local/share.
 */
#include "host/app_identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace quorvel::host {

void applyAppIdentity() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kProductName));
    QCoreApplication::setOrganizationDomain(QStringLiteral("brenwick.com"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
}

QString appDataFolder() {
    QString base;
#if defined(Q_OS_WIN)
    base = qEnvironmentVariable("APPDATA");
#elif defined(Q_OS_MACOS)
    base = QDir::homePath() + QStringLiteral("/Library/Application Support");
#else
    base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated as unset and the home fallback is used.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty()) return {};
        base = home + QStringLiteral("/.local/share");
    }
#endif
    // An unset APPDATA leaves base empty, so an empty string is returned instead of a bare
    // relative identifier.
    if (base.isEmpty()) return {};
    return QDir::cleanPath(base + QLatin1Char('/') + QString::fromLatin1(kApplicationId));
}

}  // namespace quorvel::host
