/*
 * Gates what the app may hand to the desktop: external links only with an allowed scheme, and a
 * folder only when it is the one folder the caller allows. Each refusal, and each failure of the
 * UrlOpener, logs a warning and returns false. addressUnder joins a base address and a path.
 */
#include "host/links.h"

#include "host/logging.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace quorvel::host {

bool DesktopUrlOpener::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool isExternalLinkAllowed(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

bool openExternalLink(UrlOpener& opener, const QUrl& url) {
    if (!isExternalLinkAllowed(url)) {
        qCWarning(lcApp).noquote() << "refused to open link with scheme"
                                   << (url.scheme().isEmpty() ? QStringLiteral("(none)")
                                                              : url.scheme());
        return false;
    }
    if (!opener.openUrl(url)) {
        qCWarning(lcApp).noquote() << "failed to open link" << url.toString();
        return false;
    }
    return true;
}

QString addressUnder(const QString& baseAddress, const QString& path) {
    QString base = baseAddress.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base.isEmpty() ? QString() : base + path;
}

bool openFolderInFileBrowser(UrlOpener& opener, const QString& folder,
                             const QString& allowedFolder) {
    const auto cleaned = [](const QString& path) {
        return path.trimmed().isEmpty() ? QString()
                                        : QDir::cleanPath(QDir(path.trimmed()).absolutePath());
    };
    const QString wanted = cleaned(folder);
    // Both sides are trimmed, made absolute and cleaned before comparing, so "/a/b/" matches
    // "/a/./b"; a blank folder never matches.
    if (wanted.isEmpty() || wanted != cleaned(allowedFolder)) {
        qCWarning(lcApp).noquote() << "refused to open a folder that is not the voice pack folder";
        return false;
    }
    if (!QFileInfo(wanted).isDir()) {
        qCWarning(lcApp).noquote() << "refused to open a missing folder" << wanted;
        return false;
    }
    if (!opener.openUrl(QUrl::fromLocalFile(wanted))) {
        qCWarning(lcApp).noquote() << "failed to open folder" << wanted;
        return false;
    }
    return true;
}

}  // namespace quorvel::host
