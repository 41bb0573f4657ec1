// A value typed into a number field and not yet committed is saved however the user leaves the
// window: by closing it, hiding it, "Back to main", Escape, switching to another window or
// quitting the application. Typing alone saves nothing.

#include "settings_page_fixture.h"

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace quorvel;
using namespace quorvel::settings_window;
using namespace quorvel::testing;

namespace {

struct LeavingTest : PageTest {
    // Puts the keyboard focus into the field and replaces its text by typing, without leaving.
    void typeInto(const char* id, const QString& keys) {
        auto* field = find<NumberField>(id);
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClicks(field, keys);
    }
    model::Json storedBreakLength() { return readState()["preferences"]["breakLengthMinutes"]; }
};

TEST_F(LeavingTest, AValueTypedIntoAFieldIsSavedByEveryWayOfLeavingTheWindow) {
    struct Case {
        const char* way;
        std::function<void()> leave;
    };
    // The window system closes the page's window when asked to; the application then deletes it.
    const auto closeWindowOnRequest = [this]() {
        QObject::connect(&windowSystem, &host::WindowSystem::windowClosed, page.get(),
                         [this](const QString& label) {
                             if (label == QLatin1String("settings")) page->close();
                         });
    };
    const Case cases[] = {
        {"closing the window",
         [this]() {
             page->close();
             page.reset();
         }},
        {"hiding the window", [this]() { page->hide(); }},
        {"Back to main",
         [this, closeWindowOnRequest]() {
             closeWindowOnRequest();
             find<QPushButton>("back-to-main-btn")->click();
             page.reset();
         }},
        {"another window becoming active",
         [this]() {
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             EXPECT_FALSE(page->isActiveWindow());
         }},
        {"Escape",
         [this]() {
             QTest::keyClick(find<NumberField>("break-length-input"), Qt::Key_Escape);
             EXPECT_FALSE(page->isVisible()) << "Escape closes the window";
             page.reset();
         }},
        {"quitting the application",
         []() {
             QTimer::singleShot(0, qApp, []() { QCoreApplication::exit(0); });
             QCoreApplication::exec();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        writeState(R"({"preferences": {"breakLengthMinutes": 5}})");
        open();
        showActive(page.get());

        // A half-typed value is no value yet: nothing is saved while the field has the focus.
        typeInto("break-length-input", QStringLiteral("2"));
        settle();
        EXPECT_EQ(storedBreakLength(), 5);
        QTest::keyClicks(find<NumberField>("break-length-input"), QStringLiteral("3"));
        settle();
        EXPECT_EQ(storedBreakLength(), 5);
        EXPECT_EQ(documentWrites, 0);

        c.leave();
        settle();
        EXPECT_EQ(storedBreakLength(), 23);
        EXPECT_EQ(documentWrites, 1);
        page.reset();
    }
}

TEST_F(LeavingTest, EnterCommitsOnceAndLeavingAfterwardsSavesNothingMore) {
    writeState(R"({"preferences": {"breakLengthMinutes": 5}})");
    open();
    showActive(page.get());
    typeInto("break-length-input", QStringLiteral("12"));
    QTest::keyClick(find<NumberField>("break-length-input"), Qt::Key_Return);
    settle();
    EXPECT_EQ(readState()["preferences"]["breakLengthMinutes"], 12);
    EXPECT_EQ(documentWrites, 1);

    page->close();
    settle();
    EXPECT_EQ(documentWrites, 1) << "nothing new to save";
}

TEST_F(LeavingTest, EscapeClosesAnOpenColourDialogBeforeTheWindow) {
    writeState(R"({"preferences": {}})");
    open();
    showActive(page.get());
    find<QPushButton>("settings-tab-layout")->click();
    find<ColorSwatch>("timer-color-input")->click();
    auto* dialog = page->findChild<QColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(page->isVisible()) << "the first Escape belongs to the dialog";

    showActive(page.get());
    QTest::keyClick(find<QPushButton>("settings-tab-layout"), Qt::Key_Escape);
    EXPECT_FALSE(page->isVisible());
}

}  // namespace
