/*
 * Tests the confirm dialog that `ConfirmDialog::build` places into a page; `open` shows it with
 * options and a result callback, and `isOpen` and `find` inspect it. The fixture builds an active
 * page with a field that logs keys, a Quit button and a window-level Escape shortcut. Each test
 * can then check that the open dialog takes focus, keys and presses away from the page, and that
 * focus goes back when it closes. Each callback result is appended to `results`. `expectResting`
 * checks that every text, flag and effect returns to its default after a request ends.
 */
#include "ui_common/confirm_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>
#include "qt_printers.h"

namespace quorvel::ui {
namespace {

// A page field that records the keys it receives.
class KeyRecorder : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Every key that reaches the field itself, logged before normal handling. Tests use it to show
    // Escape never got past the dialog.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

// The normaliser for the typed test. Typing "  RESET  " enables Confirm against the expected
// "Reset", so both sides are compared after this normalisation.
QString lowerTrimmed(const QString& value) {
    return value.trimmed().toLower();
}

// A shown, active page with a field that has focus, a window shortcut on Escape and the
// standard dialog elements.
class ConfirmDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page is held by a `unique_ptr` so a test can destroy it while a dialog is open.
        page = std::make_unique<QWidget>();
        page->resize(640, 480);
        auto* layout = new QVBoxLayout(page.get());
        content = new QWidget(page.get());
        layout->addWidget(content);
        auto* contentLayout = new QVBoxLayout(content);
        field = new KeyRecorder(content);
        field->setObjectName(QStringLiteral("page-field"));
        contentLayout->addWidget(field);
        contentLayout->addWidget(new QPushButton(QStringLiteral("Quit"), content));
        // Counts its activations, so tests can check the dialog keeps Escape from the window's own
        // shortcut.
        escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), page.get());
        QObject::connect(escapeShortcut, &QShortcut::activated, [this] { ++shortcutHits; });

        // `content` is given to `build`, and the open dialog puts a blur effect on it, as the
        // first test checks.
        elements = ConfirmDialog::build(page.get(), content);
        page->show();
        QApplication::setActiveWindow(page.get());
        // Focus and key delivery checks need the window to be truly active, so setup waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // The field holds focus before any dialog opens, so tests can check focus comes back to
        // it.
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
    }

    void open(ConfirmDialogOptions options = {}) {
        // Every delivery is appended, so a second answer to one request would show up as a second
        // entry.
        ConfirmDialog::open(elements, options,
                            [this](bool confirmed) { results.push_back(confirmed); });
    }

    template <typename T = QWidget>
    T* element(const char* id) const {
        // A missing element is reported as a failure naming its id, and the null is still
        // returned.
        T* found = page->findChild<T*>(QString::fromLatin1(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }

    QWidget* overlay() const { return element("confirm-overlay"); }
    QWidget* card() const { return element("confirm-box"); }
    QLineEdit* input() const { return element<QLineEdit>("confirm-input"); }
    QLabel* hint() const { return element<QLabel>("confirm-input-hint"); }
    QPushButton* cancel() const { return element<QPushButton>("confirm-cancel-btn"); }
    QPushButton* confirm() const { return element<QPushButton>("confirm-confirm-btn"); }
    // The same property the style sheets match to restyle a page while a dialog is open.
    bool dialogOpenClass() const { return page->property("dialog-open").toBool(); }

    // The hint line as the user sees it: its text, or nothing when hidden.
    QString visibleHint() const { return hint()->isHidden() ? QString() : hint()->text(); }

    // Called after a request ends, to show nothing from its options carries over into the next
    // one.
    void expectResting() const {
        EXPECT_TRUE(overlay()->isHidden());
        EXPECT_FALSE(dialogOpenClass());
        EXPECT_EQ(element<QLabel>("confirm-title")->text(), QStringLiteral("Confirm action"));
        EXPECT_EQ(element<QLabel>("confirm-message")->text(), QStringLiteral("Please confirm."));
        EXPECT_EQ(cancel()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(confirm()->text(), QStringLiteral("Confirm"));
        EXPECT_TRUE(confirm()->isEnabled());
        EXPECT_TRUE(element("confirm-input-field")->isHidden());
        EXPECT_EQ(element<QLabel>("confirm-input-label")->text(),
                  QStringLiteral("Confirmation value"));
        EXPECT_TRUE(input()->text().isEmpty());
        EXPECT_TRUE(input()->placeholderText().isEmpty());
        EXPECT_TRUE(hint()->isHidden());
        EXPECT_TRUE(hint()->text().isEmpty());
        EXPECT_EQ(content->graphicsEffect(), nullptr);
    }

    std::unique_ptr<QWidget> page;
    QWidget* content = nullptr;
    KeyRecorder* field = nullptr;
    QShortcut* escapeShortcut = nullptr;
    int shortcutHits = 0;
    ConfirmDialogElements elements;
    std::vector<bool> results;
};

TEST_F(ConfirmDialogTest, OpensOverTheWholePageWithFocusOnCancel) {
    expectResting();
    // Confirm carries the `danger` property even before any request.
    EXPECT_TRUE(confirm()->property("danger").toBool());

    open({.title = QStringLiteral("Quit Quorvel?")});

    EXPECT_TRUE(overlay()->isVisible());
    // The overlay covers the whole page and follows a resize, as the 900×700 check below shows.
    EXPECT_EQ(overlay()->geometry(), page->rect());
    EXPECT_TRUE(dialogOpenClass());
    EXPECT_TRUE(element("confirm-input-field")->isHidden());
    // With no typed value asked for, focus lands on Cancel, not Confirm.
    EXPECT_EQ(QApplication::focusWidget(), cancel());
    EXPECT_NE(qobject_cast<QGraphicsBlurEffect*>(content->graphicsEffect()), nullptr);
    // Screen readers see a modal dialog named by the request's title.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(overlay());
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Quit Quorvel?"));
    EXPECT_TRUE(dialog->state().modal);

    page->resize(900, 700);
    EXPECT_EQ(overlay()->geometry(), QRect(0, 0, 900, 700));
    EXPECT_TRUE(results.empty());
}

TEST_F(ConfirmDialogTest, EscapeAnywhereInTheWindowCancelsAndGivesFocusBack) {
    // Sanity: without a dialog the window's Escape shortcut works.
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_EQ(shortcutHits, 1);
    shortcutHits = 0;
    field->keys.clear();

    // Escape is sent to the focused button, to a page widget behind the backdrop and to the window
    // itself. Each must give one `false`, restore focus and reach neither the shortcut nor the
    // field.
    const std::vector<std::pair<const char*, QWidget*>> targets = {
        {"focused cancel button", cancel()},
        {"page field behind the backdrop", field},
        {"the window itself", page.get()},
    };
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        results.clear();
        open({.title = QStringLiteral("Reset all stats?")});
        ASSERT_EQ(QApplication::focusWidget(), cancel());

        QTest::keyClick(target, Qt::Key_Escape);

        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(shortcutHits, 0);
        EXPECT_TRUE(field->keys.isEmpty());
        expectResting();
    }
}

TEST_F(ConfirmDialogTest, OnlyAPressOnTheBackdropCancels) {
    open();
    // Presses on the card and its texts, released over the backdrop, leave the dialog open.
    for (QWidget* inside : {card(), static_cast<QWidget*>(element("confirm-message"))}) {
        QTest::mousePress(inside, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(overlay(), Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(overlay()->isVisible());

    // A press that starts on the backdrop cancels at once, before any release.
    QTest::mousePress(overlay(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(overlay()->isHidden());
}

TEST_F(ConfirmDialogTest, SecondConfirmClickDeliversNoSecondResult) {
    open();
    // Once the first confirm settles the request, further clicks on either button deliver nothing.
    QTest::mouseClick(confirm(), Qt::LeftButton);
    confirm()->click();
    cancel()->click();

    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(ConfirmDialog::isOpen(elements));
    expectResting();
}

TEST_F(ConfirmDialogTest, TypedConfirmationWithLowerCasingNormaliser) {
    // Trace: "  RES" normalises to "res", a mismatch, so Confirm stays off and the mismatch text
    // shows. Adding "ET  " gives "  RESET  ", which normalises to "reset": it matches, and the
    // trimmed configured hint returns.
    open({.title = QStringLiteral("Reset all stats?"),
          .typedConfirmation = TypedConfirmation{
              .expectedValue = QStringLiteral("Reset"),
              .normalizeInput = lowerTrimmed,
              .label = QStringLiteral("Type RESET to confirm"),
              .placeholder = QStringLiteral("RESET"),
              .hint = QStringLiteral("  This cannot be undone.  "),
          }});

    EXPECT_FALSE(element("confirm-input-field")->isHidden());
    EXPECT_EQ(element<QLabel>("confirm-input-label")->text(),
              QStringLiteral("Type RESET to confirm"));
    EXPECT_EQ(input()->placeholderText(), QStringLiteral("RESET"));
    EXPECT_EQ(QApplication::focusWidget(), input());
    EXPECT_FALSE(confirm()->isEnabled());
    EXPECT_EQ(visibleHint(), QStringLiteral("This cannot be undone."));

    QTest::keyClicks(input(), QStringLiteral("  RES"));
    EXPECT_FALSE(confirm()->isEnabled());
    EXPECT_EQ(visibleHint(), QStringLiteral("Entered value does not match."));

    QTest::keyClicks(input(), QStringLiteral("ET  "));
    EXPECT_TRUE(confirm()->isEnabled());
    EXPECT_EQ(visibleHint(), QStringLiteral("This cannot be undone."));

    // Clearing the input brings back the configured hint rather than the mismatch text; whitespace
    // alone does the same below.
    QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input(), Qt::Key_Delete);
    EXPECT_TRUE(input()->text().isEmpty());
    EXPECT_FALSE(confirm()->isEnabled());
    EXPECT_EQ(visibleHint(), QStringLiteral("This cannot be undone."));

    QTest::keyClicks(input(), QStringLiteral("   "));
    EXPECT_EQ(visibleHint(), QStringLiteral("This cannot be undone."));

    // The input now holds "   reset", which normalises to "reset" and matches.
    QTest::keyClicks(input(), QStringLiteral("reset"));
    QTest::mouseClick(confirm(), Qt::LeftButton);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(ConfirmDialogTest, EmptyExpectedValueCanNeverBeConfirmed) {
    // A null and a whitespace-only expected value: no input, not even an empty one, can match
    // them.
    const QString expected[] = {QString(), QStringLiteral("   ")};
    for (const QString& value : expected) {
        SCOPED_TRACE(value.toStdString());
        results.clear();
        open({.typedConfirmation = TypedConfirmation{
                  .expectedValue = value,
                  .mismatchMessage = QStringLiteral("  Not the word.  "),
              }});
        // With no hint configured, the hint line stays hidden until a mismatch.
        EXPECT_EQ(visibleHint(), QString());
        for (const QString& typed : {QString(), QStringLiteral("   "), QStringLiteral("x")}) {
            input()->setText(typed);
            EXPECT_FALSE(confirm()->isEnabled()) << typed.toStdString();
        }
        // The last text typed, "x", shows the mismatch message, trimmed.
        EXPECT_EQ(visibleHint(), QStringLiteral("Not the word."));
        // Enter on the input must not confirm either.
        QTest::keyClick(input(), Qt::Key_Return);
        EXPECT_TRUE(results.empty());
        cancel()->click();
        EXPECT_EQ(results, std::vector<bool>{false});
    }
}

TEST_F(ConfirmDialogTest, NextRequestStartsFromTheRestingTexts) {
    // Every text is overridden, and a partial value is typed before cancelling. The next plain
    // `open` must show none of it.
    open({.title = QStringLiteral("Reset all stats?"),
          .message = QStringLiteral("Every break and badge is cleared."),
          .confirmLabel = QStringLiteral("Reset"),
          .cancelLabel = QStringLiteral("Keep"),
          .typedConfirmation = TypedConfirmation{.expectedValue = QStringLiteral("reset"),
                                                 .placeholder = QStringLiteral("reset"),
                                                 .hint = QStringLiteral("Type reset.")}});
    EXPECT_EQ(element<QLabel>("confirm-message")->text(),
              QStringLiteral("Every break and badge is cleared."));
    EXPECT_EQ(confirm()->text(), QStringLiteral("Reset"));
    EXPECT_EQ(cancel()->text(), QStringLiteral("Keep"));
    input()->setText(QStringLiteral("res"));
    cancel()->click();
    expectResting();

    open();
    EXPECT_EQ(element<QLabel>("confirm-title")->text(), QStringLiteral("Confirm action"));
    EXPECT_TRUE(confirm()->isEnabled());
    EXPECT_TRUE(element("confirm-input-field")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), cancel());
}

TEST_F(ConfirmDialogTest, TabStaysInsideTheDialog) {
    struct Case {
        const char* name;
        bool typed;
        const char* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* to;
    };
    // Without typed confirmation, Tab cycles Cancel ↔ Confirm and wraps both ways. With typed
    // confirmation, the cycle is input → Cancel → input, because the disabled Confirm is skipped.
    // Tab with Shift counts as backward too.
    const Case cases[] = {
        {"shift+tab on cancel wraps to confirm", false, "confirm-cancel-btn", Qt::Key_Backtab,
         Qt::ShiftModifier, "confirm-confirm-btn"},
        {"shift+tab as tab with shift", false, "confirm-cancel-btn", Qt::Key_Tab, Qt::ShiftModifier,
         "confirm-confirm-btn"},
        {"tab on confirm wraps to cancel", false, "confirm-confirm-btn", Qt::Key_Tab,
         Qt::NoModifier, "confirm-cancel-btn"},
        {"tab on cancel", false, "confirm-cancel-btn", Qt::Key_Tab, Qt::NoModifier,
         "confirm-confirm-btn"},
        {"typed: tab on input", true, "confirm-input", Qt::Key_Tab, Qt::NoModifier,
         "confirm-cancel-btn"},
        {"typed: disabled confirm is skipped", true, "confirm-cancel-btn", Qt::Key_Tab,
         Qt::NoModifier, "confirm-input"},
        {"typed: shift+tab on input wraps to cancel", true, "confirm-input", Qt::Key_Backtab,
         Qt::ShiftModifier, "confirm-cancel-btn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfirmDialogOptions options;
        // With "reset" expected and the input empty, Confirm is disabled, which the skip case
        // relies on.
        if (c.typed) options.typedConfirmation = TypedConfirmation{.expectedValue = "reset"};
        open(options);
        QWidget* from = element(c.from);
        from->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), from);

        QTest::keyClick(from, c.key, c.modifiers);

        EXPECT_EQ(QApplication::focusWidget(), element(c.to));
        EXPECT_TRUE(ConfirmDialog::isOpen(elements));
        // Each case closes its dialog before the next opens one.
        cancel()->click();
    }
}

TEST_F(ConfirmDialogTest, TypedConfirmationNeedsTheFieldElements) {
    // Without the field element, the typed confirmation is ignored: Confirm is enabled, the field
    // stays hidden and focus goes to Cancel.
    elements.inputFieldElement = nullptr;
    open({.typedConfirmation = TypedConfirmation{.expectedValue = QStringLiteral("reset")}});

    EXPECT_TRUE(confirm()->isEnabled());
    EXPECT_TRUE(element("confirm-input-field")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), cancel());
    QTest::mouseClick(confirm(), Qt::LeftButton);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(ConfirmDialogTest, FocusIsNotGivenBackToAWidgetThatLeftThePage) {
    open();
    // The widget that had focus is gone when the dialog closes, so no widget is given focus.
    delete field;
    field = nullptr;

    QTest::keyClick(cancel(), Qt::Key_Escape);

    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(ConfirmDialogTest, DestroyingThePageWhileOpenGivesNoAnswer) {
    open();
    // Destroying the page while a dialog is open delivers no result, even when Escape is pressed
    // elsewhere afterwards.
    page.reset();

    QWidget other;
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_TRUE(results.empty());
}

TEST_F(ConfirmDialogTest, ReopeningSettlesTheEarlierRequestFirst) {
    std::vector<bool> first;
    // Opening again while a request is pending answers the first with `false` at once. Only the
    // second receives the later confirm.
    ConfirmDialog::open(elements, {.title = QStringLiteral("First")},
                        [&first](bool confirmed) { first.push_back(confirmed); });
    open({.title = QStringLiteral("Second")});

    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(element<QLabel>("confirm-title")->text(), QStringLiteral("Second"));
    confirm()->click();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(first.size(), 1u);
    expectResting();
}

TEST_F(ConfirmDialogTest, FindLooksUpTheStandardElements) {
    // `find` returns the same widgets `build` created, and throws `std::runtime_error` on a page
    // that lacks them.
    const ConfirmDialogElements found = ConfirmDialog::find(page.get());
    EXPECT_EQ(found.overlay, elements.overlay);
    EXPECT_EQ(found.inputElement, elements.inputElement);
    EXPECT_EQ(found.confirmButton, elements.confirmButton);

    QWidget bare;
    EXPECT_THROW(ConfirmDialog::find(&bare), std::runtime_error);
}

}  // namespace
}  // namespace quorvel::ui
