/*
 * Tests the link helpers in host/links.h. openExternalLink passes a URL to a UrlOpener only for
 * allowed schemes and logs refusals and failures. openFolderInFileBrowser opens a folder only when
 * it is the allowed one. addressUnder joins a base address and a path. RecordingOpener captures
 * each URL that would reach the system, so the tests can count them.
 */
#include "host/links.h"
#include "host/logging.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvel::host;

namespace {

struct RecordingOpener : UrlOpener {
    QList<QUrl> opened;
    bool succeed = true;
    // Records every URL passed to it and reports success or failure according to succeed.
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return succeed;
    }
};

TEST(Links, OnlyWebMailAndTelephoneAddressesLeaveTheApplication) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.com/guide", true},
        {"HTTP://example.com", true},
        {"mailto:hello@example.com", true},
        {"tel:+15551234", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"quorvel://settings", false},
        {"ftp://example.com/file", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RecordingOpener opener;
        LogCapture log;
        EXPECT_EQ(openExternalLink(opener, QUrl(QString::fromLatin1(c.url))), c.allowed);
        // A refused address never reaches the opener.
        EXPECT_EQ(opener.opened.size(), c.allowed ? 1 : 0);
        if (!c.allowed) {
            EXPECT_TRUE(log.contains(QStringLiteral("[app] refused to open link")));
        }
    }
}

TEST(Links, AFailingSystemHandlerIsLoggedAndReported) {
    RecordingOpener opener;
    opener.succeed = false;
    LogCapture log;
    EXPECT_FALSE(openExternalLink(opener, QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(log.contains(QStringLiteral("[app] failed to open link")));
}

TEST(Links, OnlyTheNamedFolderOpensAsALocalAddress) {
    QTemporaryDir dir;
    const QString pack = dir.path() + QStringLiteral("/quorvel/tts");
    ASSERT_TRUE(QDir().mkpath(pack));
    RecordingOpener opener;
    LogCapture log;

    // A trailing slash still matches the allowed folder. The URL opened is the folder's file
    // address without the slash.
    EXPECT_TRUE(openFolderInFileBrowser(opener, pack + QStringLiteral("/"), pack));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(pack));

    struct Refused {
        const char* label;
        QString folder;
        QString allowed;
    };
    // Refused: the parent folder, a path that climbs out through "/../..", an empty allowed
    // folder, both empty, and a missing folder even when it equals the allowed one.
    const std::vector<Refused> refused = {
        {"another folder", dir.path(), pack},
        {"a way out of the folder", pack + QStringLiteral("/../.."), pack},
        {"nothing allowed", pack, QString()},
        {"empty", QString(), QString()},
        {"missing folder", dir.path() + QStringLiteral("/gone"), dir.path() + QStringLiteral("/gone")},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(openFolderInFileBrowser(opener, r.folder, r.allowed)) << r.label;
    }
    EXPECT_EQ(opener.opened.size(), 1) << "nothing refused reaches the system";
    EXPECT_TRUE(log.contains(QStringLiteral("[app] refused to open")));
    EXPECT_FALSE(openExternalLink(opener, QUrl::fromLocalFile(pack)))
        << "a file address never leaves through the ordinary link path";
}

// Surrounding spaces and trailing slashes are dropped from the base, and the base's own path is
// kept. A base with nothing left after that gives an empty result.
TEST(Links, AddressesUnderABaseDropItsTrailingSlashesAndNeedOne) {
    EXPECT_EQ(addressUnder(QStringLiteral(" https://v.example/// "), QStringLiteral("/contact")),
              "https://v.example/contact");
    EXPECT_EQ(addressUnder(QStringLiteral("https://v.example/app"), QStringLiteral("/x")),
              "https://v.example/app/x");
    EXPECT_TRUE(addressUnder(QStringLiteral("  "), QStringLiteral("/x")).isEmpty());
    EXPECT_TRUE(addressUnder(QStringLiteral("///"), QStringLiteral("/x")).isEmpty());
}

}  // namespace
