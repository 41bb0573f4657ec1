/*
 * Checks TabController against a settings-like page whose four tab buttons and four panels are
 * tagged with the "settingsTab" and "settingsPanel" properties. Each test calls
 * TabController::create on the page and then drives setActiveTab, getTabFromButton, buttons() and
 * panels(). The fixture's helpers read the outcome back through those same lists: which panels are
 * unhidden and which buttons carry the active property. The tests cover collection order and
 * marking, key lookup, exclusive activation, keyboard reach, repeat activation, unknown keys, and
 * the controller's blindness to widgets created after create.
 */
#include "ui_common/tab_controller.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include "qt_printers.h"

namespace quorvel::ui {
namespace {

// The strip and the panels are both built in this order. The tests compare buttons()[i] and
// panels()[i] against kKeys[i], so the order is part of what they assert.
const QStringList kKeys{"general", "sound", "layout", "account"};

// Counts the events by which a change would become visible.
class ChangeCounter : public QObject {
public:
    int count = 0;

protected:
    // Returns false so every event still reaches its widget. Only the listed types add to count,
    // so a repeat activation that shows, hides, refocuses, restyles or sets a dynamic property
    // leaves count above zero.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::DynamicPropertyChange:
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::StyleChange:
                ++count;
                break;
            default:
                break;
        }
        return false;
    }
};

// A settings-like page: a field, a strip of tab buttons, a stack of panels nested one level
// deeper, and a field after the strip.
class TabControllerTest : public ::testing::Test {
protected:
    // The "after" field is added after the strip but before the panels, so it is the next focus
    // stop past the strip; the keyboard test depends on this.
    void SetUp() override {
        page = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(page.get());
        before = new QLineEdit(page.get());
        before->setObjectName(QStringLiteral("search"));
        layout->addWidget(before);
        auto* strip = new QWidget(page.get());
        auto* stripLayout = new QHBoxLayout(strip);
        for (const QString& key : kKeys) {
            auto* button = new QPushButton(key, strip);
            button->setObjectName(key + QStringLiteral("-tab"));
            // The controller sees this property value as the tab key; the object name exists only
            // for the fixture's button() lookup.
            button->setProperty("settingsTab", key);
            stripLayout->addWidget(button);
        }
        layout->addWidget(strip);
        after = new QLineEdit(page.get());
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(after);
        // Each panel sits inside a wrapper rather than directly under the page, so collecting only
        // direct children would find no panels.
        auto* panels = new QWidget(page.get());
        auto* panelLayout = new QVBoxLayout(panels);
        for (const QString& key : kKeys) {
            auto* wrapper = new QWidget(panels);
            auto* panel = new QWidget(wrapper);
            // Names such as "settings-panel-sound" are what the first test expects to find in each
            // button's aria-controls property.
            panel->setObjectName(QStringLiteral("settings-panel-") + key);
            panel->setProperty("settingsPanel", key);
            panelLayout->addWidget(wrapper);
        }
        layout->addWidget(panels);
    }

    QWidget* button(const QString& key) const {
        return page->findChild<QWidget*>(key + QStringLiteral("-tab"));
    }
    QWidget* panel(const QString& key) const {
        return page->findChild<QWidget*>(QStringLiteral("settings-panel-") + key);
    }

    // Uses isHidden rather than isVisible because most tests never show the page, and isVisible is
    // false for every widget in an unshown window.
    QStringList visiblePanels(const TabController& tabs) const {
        QStringList keys;
        for (QWidget* p : tabs.panels()) {
            if (!p->isHidden()) keys << p->property("settingsPanel").toString();
        }
        return keys;
    }
    QStringList activeButtons(const TabController& tabs,
                              const char* className = "is-active") const {
        QStringList keys;
        for (QWidget* b : tabs.buttons()) {
            // Dereferences the optional without checking it. Every widget in buttons() carries the
            // settingsTab key here, so it holds a value.
            if (b->property(className).toBool()) keys << *tabs.getTabFromButton(b);
        }
        return keys;
    }

    // The page owns every widget through Qt parenting; resetting it after each test deletes the
    // whole tree.
    std::unique_ptr<QWidget> page;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
};

TEST_F(TabControllerTest, CollectsButtonsAndPanelsInDocumentOrderAndMarksThem) {
    const TabController tabs = TabController::create(page.get(), "settingsTab", "settingsPanel");

    ASSERT_EQ(tabs.buttons().size(), kKeys.size());
    ASSERT_EQ(tabs.panels().size(), kKeys.size());
    for (qsizetype i = 0; i < kKeys.size(); ++i) {
        SCOPED_TRACE(kKeys[i].toStdString());
        QWidget* b = tabs.buttons()[i];
        EXPECT_EQ(b, button(kKeys[i]));
        EXPECT_EQ(tabs.panels()[i], panel(kKeys[i]));
        EXPECT_TRUE(b->property("ui-tab-btn").toBool());
        EXPECT_EQ(b->property("aria-controls").toString(),
                  QStringLiteral("settings-panel-") + kKeys[i]);
        // Besides the dynamic properties, the controller must expose page-tab and property-page
        // roles and give each button its key as its accessible name.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->role(), QAccessible::PageTab);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), kKeys[i]);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(tabs.panels()[i])->role(),
                  QAccessible::PropertyPage);
    }
}

TEST_F(TabControllerTest, GetTabFromButtonReadsTheDataKey) {
    const TabController tabs = TabController::create(page.get(), "settingsTab", "settingsPanel");
    EXPECT_EQ(tabs.getTabFromButton(button("layout")), std::optional<QString>("layout"));
    EXPECT_EQ(tabs.getTabFromButton(before), std::nullopt);
    EXPECT_EQ(tabs.getTabFromButton(nullptr), std::nullopt);
}

TEST_F(TabControllerTest, SetActiveTabShowsOnlyItsPanelAndMarksOnlyItsButton) {
    const TabController tabs = TabController::create(page.get(), "settingsTab", "settingsPanel");
    // Activating "general" before "layout" checks that a later activation clears the earlier panel
    // and button.
    tabs.setActiveTab(QStringLiteral("general"));
    tabs.setActiveTab(QStringLiteral("layout"));

    EXPECT_EQ(visiblePanels(tabs), QStringList{"layout"});
    EXPECT_EQ(activeButtons(tabs), QStringList{"layout"});
    for (QWidget* b : tabs.buttons()) {
        const bool active = b == button("layout");
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->state().selected, active);
        // Only the active button takes Tab focus (StrongFocus); the others accept clicks only,
        // which makes the strip a single keyboard stop.
        EXPECT_EQ(b->focusPolicy(), active ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

TEST_F(TabControllerTest, KeyboardReachesOnlyTheActiveTab) {
    const TabController tabs = TabController::create(page.get(), "settingsTab", "settingsPanel");
    tabs.setActiveTab(QStringLiteral("sound"));
    page->show();
    // Focus and key events need a genuinely active window, so the test waits for activation
    // instead of assuming it.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    before->setFocus();

    // With "sound" active, Tab from the search field skips "general" (ClickFocus) and lands on
    // "sound". The next Tab skips "layout" and "account" and reaches "after".
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button("sound"));
    QTest::keyClick(button("sound"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST_F(TabControllerTest, ActivatingTheActiveTabAgainChangesNothing) {
    const TabController tabs = TabController::create(page.get(), "settingsTab", "settingsPanel");
    tabs.setActiveTab(QStringLiteral("sound"));
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    button("sound")->setFocus();

    // The filter is installed after the page is shown and focused, so those setup events are not
    // counted.
    ChangeCounter counter;
    // The concatenated list covers all eight buttons and panels.
    for (QWidget* w : tabs.buttons() + tabs.panels()) w->installEventFilter(&counter);
    tabs.setActiveTab(QStringLiteral("sound"));

    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(visiblePanels(tabs), QStringList{"sound"});
    EXPECT_EQ(activeButtons(tabs), QStringList{"sound"});
    EXPECT_EQ(QApplication::focusWidget(), button("sound"));
}

TEST_F(TabControllerTest, UnknownKeyHidesEveryPanelAndDeactivatesEveryButton) {
    const TabController tabs = TabController::create(page.get(), "settingsTab", "settingsPanel");
    tabs.setActiveTab(QStringLiteral("general"));
    // "nope" matches no key, so the earlier activation of "general" must be undone without
    // activating anything else.
    tabs.setActiveTab(QStringLiteral("nope"));

    EXPECT_TRUE(visiblePanels(tabs).isEmpty());
    EXPECT_TRUE(activeButtons(tabs).isEmpty());
    for (QWidget* b : tabs.buttons()) EXPECT_EQ(b->focusPolicy(), Qt::ClickFocus);
}

TEST_F(TabControllerTest, CustomActiveClassAndWidgetsAddedLaterAreNotSeen) {
    const TabController tabs =
        TabController::create(page.get(), "settingsTab", "settingsPanel", "selected");
    // Created after create with a real panel key. If the controller rescanned the page, this
    // widget would be hidden when "general" becomes active.
    auto* late = new QWidget(page.get());
    late->setProperty("settingsPanel", QStringLiteral("sound"));
    // The widget is explicitly unhidden so that a later isHidden() of true could only come from
    // the controller.
    late->setHidden(false);

    tabs.setActiveTab(QStringLiteral("general"));

    EXPECT_EQ(activeButtons(tabs, "selected"), QStringList{"general"});
    // With "selected" given as the class name, the default "is-active" property is never set at
    // all.
    EXPECT_FALSE(button("general")->property("is-active").isValid());
    EXPECT_EQ(tabs.panels().size(), kKeys.size());
    EXPECT_FALSE(late->isHidden());
}

}  // namespace
}  // namespace quorvel::ui
