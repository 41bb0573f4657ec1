/*
 * Tests the break overlay page against a real command bridge and a temporary state file. Each test
 * writes the stored document, builds a page over a DocumentOwner, starts the owner's load and
 * waits for the page's themeLoaded signal. The tests check four things. The page shows a fixed,
 * centred message with no buttons. It takes "dark" or "light" from the stored preferences and
 * falls back to light, logging only on a failed read. A page over an owner that already holds a
 * theme gets it at once. The page leaves the file's bytes untouched.
 */
#include "main_window/break_overlay_page.h"

#include "host/host_commands.h"
#include "host/logging.h"
#include "support/fake_window_system.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using namespace quorvel;
using quorvel::host::LogCapture;
using quorvel::main_window::BreakOverlayPage;

namespace {

// An overlay page over the document owner of a run, which reads a temporary data folder through
// the real bridge.
class BreakOverlayPageTest : public ::testing::Test {
protected:
    // Supplies statePath(), the file the owner reads through the bridge; the helpers below create
    // and remove it per case.
    quorvel::testing::TempEnv env;
    quorvel::testing::VirtualTime clock;
    host::CommandBridge bridge;
    LogCapture log;
    // Kept between openPage calls so that a later page can reuse the owner, and the theme it
    // already holds, by passing sameRun.
    std::unique_ptr<session::DocumentOwner> document;

    // The host commands are registered once per test, with an empty second argument, before any
    // owner sends a request through the bridge.
    void SetUp() override { host::registerHostCommands(bridge, {}); }

    void writeState(const QByteArray& bytes) {
        // The state file's folder is created first, since the temporary environment may not have
        // it yet.
        QDir().mkpath(QFileInfo(env.statePath()).path());
        QFile f(env.statePath());
        // ASSERT_TRUE in a helper only leaves this helper, so the test continues after a failed
        // open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Builds the page in a new run whose start-up read is under way (or, with `sameRun`, over
    // the document held already) and waits until it has applied the stored theme.
    std::unique_ptr<BreakOverlayPage> openPage(bool sameRun = false) {
        // A fresh owner is made unless sameRun is set and an owner exists, so openPage(true) as
        // the first call still starts a new run.
        if (!sameRun || !document) {
            document = std::make_unique<session::DocumentOwner>(
                host::BridgeClient(&bridge, QStringLiteral("main")), clock);
        }
        // The page is built before load() is called, so it is already attached to the owner when
        // the start-up read begins.
        auto page = std::make_unique<BreakOverlayPage>(*document);
        document->load();
        // A page that already has its theme skips the loop; otherwise the loop runs until
        // themeLoaded quits it.
        if (!page->isThemeLoaded()) {
            QEventLoop loop;
            QObject::connect(page.get(), &BreakOverlayPage::themeLoaded, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return page;
    }

    static QColor textColor(const QWidget* page, const char* objectName) {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(objectName));
        EXPECT_NE(label, nullptr) << objectName;
        if (!label) return {};
        // Polishing applies the style sheet, so the palette reflects the page's theme before its
        // text colour is read; a missing label records a failure and yields an invalid colour.
        label->ensurePolished();
        return label->palette().color(QPalette::WindowText);
    }
};

TEST_F(BreakOverlayPageTest, ShowsTheBreakMessageWithoutControls) {
    auto page = openPage();
    const QList<std::pair<const char*, const char*>> lines = {
        {"break-overlay-title", "Break Time"},
        {"break-overlay-heading", "Time to stand up."},
        {"break-overlay-message", "Break in progress on every screen."},
        {"break-overlay-note", "Resume work is only available on your main break window."},
    };
    for (const auto& [name, text] : lines) {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        // Every line must be centred horizontally, not just present with the right text.
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter) << name;
    }
    // The whole child tree is searched, so no button of any kind may appear on the overlay.
    EXPECT_TRUE(page->findChildren<QAbstractButton*>().isEmpty());
}

TEST_F(BreakOverlayPageTest, TakesTheSavedTheme) {
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;  // none: no document yet
        const char* theme;
    };
    // "sepia" is not a known theme and ends as light, the same as a missing document.
    const QList<Case> cases = {
        {"dark", QByteArray(R"({"preferences": {"appTheme": "dark"}})"), "dark"},
        {"light", QByteArray(R"({"preferences": {"appTheme": "light"}})"), "light"},
        {"unknown value", QByteArray(R"({"preferences": {"appTheme": "sepia"}})"), "light"},
        {"no document yet", std::nullopt, "light"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before every case so an earlier case's document cannot be read by
        // the next owner.
        QFile::remove(env.statePath());
        if (c.stored) writeState(*c.stored);
        log.clear();
        auto page = openPage();
        const bool dark = QString::fromLatin1(c.theme) == QLatin1String("dark");
        EXPECT_EQ(page->theme(), QString::fromLatin1(c.theme));
        EXPECT_EQ(page->property("theme-dark").toBool(), dark);
        EXPECT_EQ(page->property("theme-light").toBool(), !dark);
        const QColor heading = textColor(page.get(), "break-overlay-heading");
        // Text lightness is the check for the applied style: a dark theme must draw light text,
        // for example white (lightness 255) is above 128.
        EXPECT_EQ(heading.lightness() > 128, dark) << heading.name().toStdString();
        // A missing file or an unknown value is not a failure, so nothing is logged under the
        // overlay's tag.
        EXPECT_FALSE(log.contains("[break-overlay]"));
    }
}

TEST_F(BreakOverlayPageTest, AFailedReadIsLoggedAndFallsBackToLight) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const QList<Case> cases = {
        {"the document cannot be read", [this]() { ASSERT_TRUE(QDir().mkpath(env.statePath())); }},
        {"the document is not JSON", [this]() { writeState("{\"preferences\": {\"appTheme\""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cleanup calls are needed: the first case leaves a directory at the path, the second
        // a file.
        QDir(env.statePath()).removeRecursively();
        QFile::remove(env.statePath());
        c.arrange();
        log.clear();
        auto page = openPage();
        EXPECT_TRUE(log.contains("[break-overlay] failed to load preferences"));
        EXPECT_EQ(page->theme(), QStringLiteral("light"));
        EXPECT_TRUE(page->property("theme-light").toBool());
        EXPECT_FALSE(page->property("theme-dark").toBool());
    }
}

// A break opens its overlays without a read: they take the theme the process holds, even when
// the file on disk says otherwise.
TEST_F(BreakOverlayPageTest, TakesTheHeldThemeWithoutReadingTheFile) {
    writeState(R"({"preferences": {"appTheme": "dark"}})");
    // The first run reads "dark" from disk, and its owner keeps that theme.
    ASSERT_EQ(openPage()->theme(), QStringLiteral("dark"));
    writeState(R"({"preferences": {"appTheme": "light"}})");
    // The file now says light, but the same owner is reused, so the page must not read the file
    // again.
    auto page = openPage(/*sameRun=*/true);
    // isThemeLoaded is checked right away, with no event loop, so the theme must arrive during
    // construction and load().
    EXPECT_TRUE(page->isThemeLoaded()) << "at once";
    EXPECT_EQ(page->theme(), QStringLiteral("dark"));
}

TEST_F(BreakOverlayPageTest, NeverWritesTheDocument) {
    // The unknown "junk" key and the exact byte comparison mean any rewrite at all would show,
    // even one that keeps the same preferences.
    const QByteArray stored = R"({"preferences": {"appTheme": "dark"}, "junk": 1})";
    writeState(stored);
    auto page = openPage();
    QFile f(env.statePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored);
}

}  // namespace
