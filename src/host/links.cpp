#include "host/links.h"

#include "host/logging.h"

#include <QDesktopServices>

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

}  // namespace quorvel::host
