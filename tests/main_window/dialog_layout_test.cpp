// The quick setup and the quit question over the real main window and its style sheet: one
// button height in every dialog, and no text cut off, at the desktop's font size and at 1.25
// times that size.

#include "main_window/onboarding_wizard.h"
#include "main_window_fixture.h"
#include "ui_common/confirm_dialog.h"
#include "ui_common/widget_kit.h"

#include <QComboBox>

namespace quorvel::testing {
namespace {

// Checks dialogButtonHeight from 9 to 36 px. It must never be below 40, must hold a semibold line
// plus 22 px, and must never fall as the font grows.
TEST(DialogButtonHeight, HoldsALineOfTextAtAnyFontSize) {
    struct Case {
        int pixelSize;
        int atLeast;  // never below the common height
    };
    const Case cases[] = {{9, 40}, {13, 40}, {15, 40}, {19, 40}, {24, 40}, {36, 40}};
    // Starts at 0 so the first font size always passes the rising check.
    int previous = 0;
    for (const Case& c : cases) {
        QFont font = theme::baseFont();
        font.setPixelSize(c.pixelSize);
        const int height = ui::dialogButtonHeight(font);
        EXPECT_GE(height, c.atLeast) << c.pixelSize;
        QFont semibold = font;
        semibold.setWeight(QFont::DemiBold);
        EXPECT_GE(height, QFontMetrics(semibold).height() + 22) << c.pixelSize;
        EXPECT_GE(height, previous) << "a larger font never gets a lower button";
        previous = height;
    }
    EXPECT_EQ(ui::dialogButtonHeight(QApplication::font()), ui::kDialogButtonMinHeight)
        << "the desktop's usual font fits the common height";
}

// Runs on the real main window from MainWindowTest, with a preferences value that the wizard
// reads.
struct DialogLayoutTest : MainWindowTest {
    model::Preferences preferences;
    OnboardingWizard* wizard = nullptr;

    void openWizard() {
        OnboardingWizard::Session session;
        // The session stubs report setup as not completed, accept any voice engine and ignore the
        // result of finishing.
        session.preferences = [this]() -> const model::Preferences& { return preferences; };
        session.completed = [] { return false; };
        session.voiceAvailable = [](const std::string&) { return true; };
        session.finish = [](std::optional<model::Preferences>) {};
        wizard = new OnboardingWizard(window.get(), session);
        wizard->open(true);
        // Events are processed so the wizard is laid out before its widgets are measured.
        QApplication::processEvents();
    }

    QWidget* panel(int step) {
        for (auto* w : window->findChildren<QWidget*>()) {
            // Returns the widget whose onboarding step property equals the step number, or nullptr
            // if none has it.
            if (w->property("data-premium-onboarding-step") == step) return w;
        }
        return nullptr;
    }
};

TEST_F(DialogLayoutTest, OneButtonHeightAndNoTextCutOffAtEitherFontSize) {
    const QFont systemFont = QApplication::font();
    for (const double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        // The dialogs' texts follow the desktop's font size: 1.25 times as large here.
        QFont larger = systemFont;
        larger.setPointSizeF(systemFont.pointSizeF() * scale);
        // The application font is changed for the whole run and is restored after the loop.
        QApplication::setFont(larger);
        // Setting the same style sheet again makes the window restyle with the new font.
        window->setStyleSheet(window->styleSheet());
        openWizard();

        // Both are taken from the first step, and every later step must match them.
        std::optional<int> comboHeight, captionToCombo;
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(step);
            wizard->goToStep(step);
            QApplication::processEvents();
            QWidget* shown = panel(step);
            ASSERT_NE(shown, nullptr);
            // Every line of every text is inside its label, and every label inside the step.
            for (QLabel* label : shown->findChildren<QLabel*>()) {
                if (label->isHidden()) continue;
                // A label shorter than its height for its own width would cut off wrapped lines.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->text().toStdString();
                const QRect inPanel(label->mapTo(shown, QPoint(0, 0)), label->size());
                EXPECT_LE(inPanel.bottom(), shown->height()) << label->text().toStdString();
            }
            // The same choice box and the same spacing on every step.
            auto* combo = shown->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            EXPECT_GE(combo->height(), combo->sizeHint().height());
            if (!comboHeight) comboHeight = combo->height();
            EXPECT_EQ(combo->height(), *comboHeight);
            QLabel* caption = nullptr;
            // If several labels are marked as field labels, the last one found is taken as the
            // caption.
            for (QLabel* label : shown->findChildren<QLabel*>()) {
                if (label->property("field-label").toBool()) caption = label;
            }
            ASSERT_NE(caption, nullptr);
            // The gap is the distance from the caption's bottom to the combo's top.
            const int gap = combo->y() - (caption->y() + caption->height());
            if (!captionToCombo) captionToCombo = gap;
            EXPECT_EQ(gap, *captionToCombo);
        }
        // One height for the setup's and the quit question's buttons, holding each one's text.
        struct Seen {
            std::string text;
            int height, needed, rule;
        };
        std::vector<Seen> seen;
        const auto look = [&seen](QAbstractButton* button) {
            // Records each button's text, actual height, its size hint's height and the common
            // height rule for its font.
            seen.push_back({button->text().toStdString(), button->height(),
                            button->sizeHint().height(), ui::dialogButtonHeight(button->font())});
        };
        for (const char* id : {"premium-onboarding-skip-btn", "premium-onboarding-back-btn",
                               "premium-onboarding-apply-btn"}) {
            look(el<QPushButton>(id));
        }
        // The wizard is finished and deleted so the next scale opens a fresh one at the new font.
        wizard->finish(false);
        delete wizard;

        window->askQuitConfirmation([](bool) {});
        QApplication::processEvents();
        const auto& quit = window->quitConfirmElements();
        ASSERT_TRUE(quit.cancelButton->isVisible());
        look(quit.cancelButton);
        look(quit.confirmButton);
        // Cancelling closes the quit question before the next scale opens it again.
        quit.cancelButton->click();
        QApplication::processEvents();

        // The expected height is the largest of the minimum, every button's rule and every
        // button's size hint, and every button must have exactly that height.
        int expected = ui::kDialogButtonMinHeight;
        for (const Seen& button : seen) expected = std::max({expected, button.rule, button.needed});
        for (const Seen& button : seen) {
            EXPECT_EQ(button.height, expected) << button.text;
            EXPECT_GE(button.height, button.needed) << button.text;
        }
    }
    // Restores the desktop's font so later tests are not run at 1.25 times the size.
    QApplication::setFont(systemFont);
}

}  // namespace
}  // namespace quorvel::testing
