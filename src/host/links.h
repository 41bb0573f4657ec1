#pragma once

#include <QString>
#include <QUrl>

// Opening addresses with the system's default handler. Only web, mail and telephone addresses
// ever leave the application, and one local folder the caller names (the offline voice pack
// folder); anything else is refused and logged.
namespace quorvel::host {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

// http, https, mailto and tel.
bool isExternalLinkAllowed(const QUrl& url);

// Hands an allowed address to `opener`. Refused or failed addresses are logged as "[app] …" and
// give false.
bool openExternalLink(UrlOpener& opener, const QUrl& url);

// A vendor address built in at build time followed by `path` ("/contact"): the base trimmed and
// without its trailing slashes; empty when there is no base, so callers can tell "not
// configured".
QString addressUnder(const QString& baseAddress, const QString& path);

// Opens `folder` in the system's file browser, only when it is `allowedFolder` (compared as
// cleaned absolute paths) and an existing folder; a `file:` address is the one local address
// that may leave the application, and only this way. Refusals and failures are logged as
// "[app] …" and give false.
bool openFolderInFileBrowser(UrlOpener& opener, const QString& folder,
                             const QString& allowedFolder);

}  // namespace quorvel::host
