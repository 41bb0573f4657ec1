// The information window's page over its surroundings: a temporary data folder with the real
// bridge and file store, a virtual clock, a fake window system with the main and legal windows,
// the real event bus and a recording link opener.

#include "info_window/info_page.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/host_commands.h"
#include "host/logging.h"
#include "info_window/info_rules.h"
#include "support/accessibility_tree.h"
#include "support/fake_window_system.h"
#include "support/routine_fakes.h"
#include "support/state_file.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"
#include "support/window_host.h"
#include "ui_common/class_flag.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <memory>

using namespace quorvel;
using namespace quorvel::info_window;
using namespace quorvel::testing;

namespace {

// The window label: the page's spec and its bridge client both use it, and sendToLegal addresses
// bus events to it.
const QString kLegal = QStringLiteral("legal");

// Each test gets a fresh page over the base fixture's environment, bridge, bus, clock and fake
// window system. Tests build pages through create or open and look their widgets up by object
// name.
class InfoPageTest : public WindowHostTest {
protected:
    InfoPageTest() : WindowHostTest(kLegal, 1'766'048'400'000) {}

    // Keeps every URL the page asks to open in `opened`. Setting `succeed` to false makes it
    // report failure to the page, as the failing-opener test does.
    RecordingOpener opener;
    // The run's holder of the document.
    std::unique_ptr<session::DocumentOwner> document;
    std::unique_ptr<InfoPage> page;

    // The page goes before the stand-ins it talks to.
    void TearDown() override { page.reset(); }

    // Creates the page as the main window does, in a new run whose start-up read of the document
    // is under way (unless `sameRun`: the document is held already); does not wait for it.
    void create(const QString& fragment, const QString& query = {},
                const QString& vendorBase = {}, bool sameRun = false) {
        // The spec is built the way the main window builds it: the fragment picks the section, and
        // the query may carry "theme=dark" or "theme=light" for the first paint.
        host::WindowSpec def;
        def.label = kLegal;
        def.title = QStringLiteral("Quorvel Legal");
        def.page = QStringLiteral("legal.html");
        def.query = query;
        def.fragment = fragment;
        // The old page goes before any new document is made, the same order TearDown keeps.
        page.reset();
        // A new document owner stands for a new run. With sameRun but no document held yet, one is
        // made anyway, so the flag only matters after an earlier create. The owner talks over the
        // bridge as the main window.
        if (!sameRun || !document) {
            document = std::make_unique<session::DocumentOwner>(
                host::BridgeClient(&bridge, QStringLiteral("main")), clock);
        }
        // vendorBase decides whether the Contact section gets its links; an empty or blank base
        // leaves them out.
        page =
            std::make_unique<InfoPage>(InfoServices{.windows = windowSystem,
                                                    .bridge = host::BridgeClient(&bridge, kLegal),
                                                    .document = *document,
                                                    .bus = &bus,
                                                    .clock = clock,
                                                    .opener = &opener,
                                                    .vendorBaseUrl = vendorBase},
                                       def);
        page->resize(640, 720);
        // load is started after the page exists and is not awaited. Tests can therefore check the
        // theme taken from the address before the stored one arrives, then call settle.
        document->load();
    }

    // Same as create, but returns only after the document's start-up read has been answered.
    void open(const QString& fragment, const QString& query = {}, const QString& vendorBase = {}) {
        create(fragment, query, vendorBase);
        settle();
    }

    // Must run before create: only a new run's load reads the file.
    void writeState(const std::string& text) { writeStateFile(env.statePath(), text); }

    // Delivers the event only to the legal window, as the main window would. A failed emit fails
    // the assertion here.
    void sendToLegal(const char* event, const Json& payload) {
        ASSERT_TRUE(bus.emitTo(kLegal, QString::fromLatin1(event), payload).ok);
    }

    // Runs queued events until every bridge request has been answered; no real time passes.
    void settle() { settleBridge(bridge); }

    // A missing id is reported with the id itself, and the null from findChild is returned as it
    // is.
    template <typename T>
    T* find(const QString& id) {
        T* widget = page->findChild<T*>(id);
        EXPECT_NE(widget, nullptr) << id.toStdString();
        return widget;
    }
    QPushButton* button(const char* id) { return find<QPushButton>(QString::fromLatin1(id)); }

    // The keys of the panels that are not hidden, in tab order.
    QStringList visibleSections() {
        QStringList keys;
        for (const Section& section : kSections) {
            const QString key = QString::fromLatin1(section.key);
            if (!find<QScrollArea>(QStringLiteral("legal-panel-") + key)->isHidden()) keys << key;
        }
        return keys;
    }

    // The heading of the one panel in view.
    QString shownHeading() {
        const QStringList keys = visibleSections();
        EXPECT_EQ(keys.size(), 1) << keys.join(u',').toStdString();
        if (keys.size() != 1) return {};
        return find<QLabel>(QStringLiteral("legal-heading-") + keys.front())->text();
    }

    // A tab counts as active by its "is-active" class flag. Returning every flagged key lets a
    // test check that exactly one tab is marked.
    QStringList activeTabs() {
        QStringList keys;
        for (const Section& section : kSections) {
            const QString key = QString::fromLatin1(section.key);
            if (ui::hasClassFlag(find<QPushButton>(QStringLiteral("legal-tab-") + key),
                                 "is-active")) {
                keys << key;
            }
        }
        return keys;
    }

    // The two theme flags must always disagree, and both must match isDark(). Otherwise the
    // styling and the page's own state have drifted apart.
    bool pageIsDark() {
        const bool dark = ui::hasClassFlag(page.get(), "theme-dark");
        EXPECT_NE(dark, ui::hasClassFlag(page.get(), "theme-light"));
        EXPECT_EQ(dark, page->isDark());
        return dark;
    }
};

// "#terms " loses its hash and trailing space. "PRIVACY" is not a key because case counts, so like
// "" it falls back to about.
TEST_F(InfoPageTest, OpensAtTheSectionItsFragmentNames) {
    struct Case {
        const char* fragment;
        const char* section;
        const char* heading;
    };
    const Case cases[] = {
        {"data", "data", "Data Storage"},       {"#terms ", "terms", "Terms of Use"},
        {"contact", "contact", "Contact"},      {"", "about", "About This App"},
        {"PRIVACY", "about", "About This App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        open(QString::fromLatin1(c.fragment));
        EXPECT_EQ(page->currentSection(), c.section);
        EXPECT_EQ(shownHeading(), c.heading);
        EXPECT_EQ(activeTabs(), QStringList{QString::fromLatin1(c.section)});
        // Ends this case's page before the next open creates a new run.
        page.reset();
    }
}

// Strings are checked exactly as shown to the user.
TEST_F(InfoPageTest, TheWindowCarriesItsTitleHeaderAndFooter) {
    open(QStringLiteral("about"));
    EXPECT_EQ(page->windowTitle(), "Quorvel Legal");
    EXPECT_EQ(find<QLabel>(QStringLiteral("legal-kicker"))->text(), "Quorvel");
    EXPECT_EQ(find<QLabel>(QStringLiteral("legal-title"))->text(), "Legal & Privacy");
    EXPECT_EQ(find<QLabel>(QStringLiteral("legal-note"))->text(),
              "Core timer features work offline.");
    EXPECT_EQ(find<QLabel>(QStringLiteral("legal-terms-updated"))->text(),
              "Last updated: February 22, 2026");
    EXPECT_EQ(button("legal-back-to-main-btn")->text(), "Back to main");
    // The buttons under the nav must match kSections one for one and in table order, so a section
    // added to the table needs its tab too.
    const auto tabs = find<QWidget>(QStringLiteral("legal-tabs-nav"))->findChildren<QPushButton*>();
    ASSERT_EQ(tabs.size(), static_cast<qsizetype>(kSections.size()));
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        EXPECT_EQ(tabs[i]->text(), QString::fromUtf8(kSections[i].caption));
    }
}

// The snapshot of every child widget is later compared by pointer and order to prove that
// switching only hides and shows panels.
TEST_F(InfoPageTest, SectionEventsAndTabsSwitchTheSameWidgetsWithoutRebuilding) {
    open(QStringLiteral("data"));
    ASSERT_EQ(shownHeading(), "Data Storage");
    const auto before = page->findChildren<QWidget*>();

    // "faq" is no key, so the section falls back to about; "#privacy" below loses its hash.
    sendToLegal("legal-open-section", Json{{"section", "faq"}});
    settle();
    EXPECT_EQ(page->currentSection(), "about");
    EXPECT_EQ(shownHeading(), "About This App");

    sendToLegal("legal-open-section", Json{{"section", "#privacy"}});
    settle();
    EXPECT_EQ(page->currentSection(), "privacy");
    EXPECT_EQ(shownHeading(), "Privacy Summary");
    EXPECT_EQ(activeTabs(), QStringList{QStringLiteral("privacy")});

    // A tab click switches at once: no bridge round trip, so no settle.
    button("legal-tab-terms")->click();
    EXPECT_EQ(page->currentSection(), "terms");
    EXPECT_EQ(shownHeading(), "Terms of Use");
    EXPECT_EQ(activeTabs(), QStringList{QStringLiteral("terms")});

    // A payload without a section shows the first one.
    sendToLegal("legal-open-section", Json::object());
    settle();
    EXPECT_EQ(shownHeading(), "About This App");

    // Only visibility changed: every widget is the one built when the window opened.
    EXPECT_EQ(page->findChildren<QWidget*>(), before);
}

// The address theme applies at once. When the read is answered, a stored "dark" or "light"
// replaces it. With no stored appTheme and an unknown "theme=blue", the page stays light
// throughout.
TEST_F(InfoPageTest, TheStoredThemeWinsOverTheAddressOnceRead) {
    struct Case {
        const char* query;
        const char* stored;
        bool darkAtOnce;
        bool darkAfterLoad;
    };
    const Case cases[] = {
        {"theme=dark", R"({"preferences": {"appTheme": "light"}})", true, false},
        {"theme=light", R"({"preferences": {"appTheme": "dark"}})", false, true},
        {"", R"({"preferences": {"appTheme": "dark"}})", false, true},
        {"theme=dark", R"({"preferences": {"appTheme": "dark"}})", true, true},
        {"theme=blue", R"({"preferences": {}})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " " + c.stored);
        // Written before create, whose new run is the one that reads it.
        writeState(c.stored);
        create(QStringLiteral("about"), QString::fromLatin1(c.query));
        EXPECT_EQ(pageIsDark(), c.darkAtOnce);
        settle();
        EXPECT_EQ(pageIsDark(), c.darkAfterLoad);
        page.reset();
    }
}

// A preference change from the document owner restyles the page synchronously, without waiting for
// the save to be answered.
TEST_F(InfoPageTest, TheThemeFollowsThePreferencesTheDocumentOwnerHolds) {
    writeState(R"({"preferences": {"appTheme": "light"}})");
    open(QStringLiteral("about"), QStringLiteral("theme=light"));
    ASSERT_FALSE(pageIsDark());

    model::Preferences preferences = document->preferences();
    preferences.appTheme = "dark";
    document->replacePreferences(preferences);
    EXPECT_TRUE(pageIsDark()) << "at once, before the write is answered";

    // A change of another preference leaves the theme as it is.
    preferences.strictMode = true;
    document->replacePreferences(preferences);
    settle();
    EXPECT_TRUE(pageIsDark());

    preferences.appTheme = "light";
    document->replacePreferences(preferences);
    settle();
    EXPECT_FALSE(pageIsDark());
}

// Opening the window reads nothing: its theme is that of the document the process holds, even
// when the file on disk says otherwise.
TEST_F(InfoPageTest, OpensOnTheHeldDocumentWithoutReadingTheFile) {
    writeState(R"({"preferences": {"appTheme": "dark"}})");
    open(QStringLiteral("about"));
    ASSERT_TRUE(pageIsDark());
    page.reset();
    writeState(R"({"preferences": {"appTheme": "light"}})");
    create(QStringLiteral("about"), {}, {}, /*sameRun=*/true);
    EXPECT_TRUE(pageIsDark()) << "at once";
    settle();
    EXPECT_TRUE(pageIsDark());
}

// A build without the vendor's address leaves the links out of Contact altogether (no greyed
// links, no note about the build) and names who to turn to; with an address the links are there.
TEST_F(InfoPageTest, TheContactSectionShowsOnlyLinksThatCanWork) {
    struct Case {
        QString vendorBase;
        bool links;
    };
    for (const Case& c : {Case{QString(), false}, Case{QStringLiteral("  "), false},
                          Case{QStringLiteral("https://vendor.example/"), true}}) {
        SCOPED_TRACE(c.vendorBase.toStdString());
        page.reset();
        open(QStringLiteral("contact"), {}, c.vendorBase);
        const QString contactLink = QStringLiteral("legal-contact-link");
        const QString newsletterLink = QStringLiteral("legal-newsletter-link");
        // Links, their reason label and the provider note swap as a group: the provider note
        // appears exactly when the links do not.
        EXPECT_EQ(page->findChild<QPushButton*>(contactLink) != nullptr, c.links);
        EXPECT_EQ(page->findChild<QPushButton*>(newsletterLink) != nullptr, c.links);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("legal-contact-reason")) != nullptr,
                  c.links);
        auto* provider = page->findChild<QLabel*>(QStringLiteral("legal-contact-provider"));
        EXPECT_EQ(provider != nullptr, !c.links);
        if (provider) {
            EXPECT_TRUE(provider->text().startsWith("For support, legal or privacy"));
        }
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
        EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("not configured")));
        EXPECT_EQ(texts.contains(QStringLiteral("Want product updates?")), c.links);
        for (QPushButton* link : page->findChildren<QPushButton*>()) {
            EXPECT_TRUE(link->isEnabled()) << link->objectName().toStdString();
        }
    }
    EXPECT_TRUE(opener.opened.isEmpty());
}

// The Data section names this user's state.json on this machine, selectable, and opens its
// folder in the file manager through the same rules as every local folder.
TEST_F(InfoPageTest, TheDataSectionShowsTheDocumentsPathAndOpensItsFolder) {
    open(QStringLiteral("data"));
    auto* path = find<QLabel>(QStringLiteral("legal-data-path"));
    QPushButton* openFolder = button("legal-data-open-folder-btn");
    ASSERT_TRUE(path && openFolder);
    EXPECT_EQ(path->text(), QDir::toNativeSeparators(env.statePath()));
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
    EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("%APPDATA%")));

    const QString folder = QFileInfo(env.statePath()).absolutePath();
    host::LogCapture log;
    // Before anything was saved the folder is not there: nothing opens, and that is logged.
    QDir(folder).removeRecursively();
    openFolder->click();
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("[legal] failed to open data folder")), 1);

    // Once the folder exists the same button opens it as a local-file URL of the folder, not of
    // state.json.
    ASSERT_TRUE(QDir().mkpath(folder));
    openFolder->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

// The base's trailing slash is dropped before "/contact" and "/newsletter" are added, giving
// single slashes in both URLs.
TEST_F(InfoPageTest, TheLinksOpenTheVendorPagesInTheBrowser) {
    open(QStringLiteral("contact"), {}, QStringLiteral("https://vendor.example/"));
    EXPECT_EQ(button("legal-newsletter-link")->text(), "Subscribe free to the newsletter");
    EXPECT_TRUE(find<QLabel>(QStringLiteral("legal-contact-reason"))
                    ->text()
                    .contains(QStringLiteral("\"Quorvel\"")));

    button("legal-contact-link")->click();
    button("legal-newsletter-link")->click();
    EXPECT_EQ(opener.opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://vendor.example/contact")),
                           QUrl(QStringLiteral("https://vendor.example/newsletter"))}));
    EXPECT_EQ(page->currentSection(), "contact");
}

// Whatever the window shows and every window-system call are captured first, so the checks below
// can prove the failing opener changed none of them.
TEST_F(InfoPageTest, AFailingOpenerIsLoggedAndLeavesTheWindowAsItWas) {
    open(QStringLiteral("contact"), QStringLiteral("theme=dark"),
         QStringLiteral("https://vendor.example"));
    opener.succeed = false;
    const bool dark = pageIsDark();
    const QStringList shown = visibleSections();
    windowSystem.clearCalls();
    host::LogCapture log;

    struct Case {
        const char* link;
        const char* line;
    };
    for (const Case& c :
         {Case{"legal-contact-link", "[legal] failed to open contact link"},
          Case{"legal-newsletter-link", "[legal] failed to open newsletter link"}}) {
        button(c.link)->click();
        settle();
        EXPECT_EQ(log.count(QString::fromLatin1(c.line)), 1)
            << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(button(c.link)->isEnabled());
    }
    // The opener saw both URLs even though each open failed; the failure is only logged.
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(page->currentSection(), "contact");
    EXPECT_EQ(visibleSections(), shown);
    EXPECT_EQ(pageIsDark(), dark);
    EXPECT_TRUE(windowSystem.calls().isEmpty()) << windowSystem.calls().join(u',').toStdString();
}

// failNext makes only the next close of the legal window fail. The button stays usable, and the
// second click is recorded as close(legal).
TEST_F(InfoPageTest, BackToMainClosesThisWindowAndLogsUnderTheLegalTag) {
    open(QStringLiteral("about"));
    windowSystem.failNext(QStringLiteral("close:legal"));
    host::LogCapture log;
    button("legal-back-to-main-btn")->click();
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("[legal] close to main failed")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(button("legal-back-to-main-btn")->isEnabled());

    button("legal-back-to-main-btn")->click();
    settle();
    EXPECT_TRUE(windowSystem.calls().contains(QStringLiteral("close(legal)")))
        << windowSystem.calls().join(u',').toStdString();
}

// The page must be shown and active for the key to be delivered. Escape sent to a tab button still
// hides the page, and the window system is not asked to close anything.
TEST_F(InfoPageTest, EscapeClosesTheWindowAsItsOwnCloseWould) {
    open(QStringLiteral("terms"));
    showActive(page.get());
    QTest::keyClick(button("legal-tab-terms"), Qt::Key_Escape);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(windowSystem.calls().isEmpty()) << "the main window is left alone";
}

// Both helpers return offending widget names; joining them into the compared string puts the names
// in the failure message.
TEST_F(InfoPageTest, EveryFocusableElementIsNamedAndScrollAreasTakeNoTabStops) {
    open(QStringLiteral("about"));
    EXPECT_EQ(unnamedFocusableElements(page.get()).join(u'\n').toStdString(), "");
    EXPECT_EQ(scrollAreasTakingTabStops(page.get()).join(u' ').toStdString(), "");
}

}  // namespace
