#include "ui_common/keyboard_activation.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using quorvel::ui::KeyboardActivation;

// Enter and Return press the focused button and tick the focused check box; a held key presses
// once; a control with a meaning of its own for Enter is left to itself.
TEST(KeyboardActivation, EnterOperatesTheFocusedButtonOrCheckBoxOnce) {
    KeyboardActivation activation;
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* button = new QPushButton(QStringLiteral("Resume work"));
    auto* box = new QCheckBox(QStringLiteral("Blink slowly 5 times."));
    auto* hold = new QPushButton(QStringLiteral("Quit"));
    hold->setProperty(KeyboardActivation::kOwnEnterKey, true);
    for (QWidget* w :
         {static_cast<QWidget*>(button), static_cast<QWidget*>(box), static_cast<QWidget*>(hold)}) {
        layout->addWidget(w);
    }
    int clicks = 0;
    int holdClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(hold, &QPushButton::clicked, [&] { ++holdClicks; });
    page.show();
    QApplication::setActiveWindow(&page);

    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 2);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(button, &repeat);
    EXPECT_EQ(clicks, 2) << "a held key presses once";
    // Key repeat's release-press pair with one time stamp, the press not marked as a repeat.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    up.setTimestamp(5000);
    QApplication::sendEvent(button, &up);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    down.setTimestamp(5000);
    QApplication::sendEvent(button, &down);
    EXPECT_EQ(clicks, 2) << "an unmarked repeat presses nothing";
    down.setTimestamp(5400);
    QApplication::sendEvent(button, &down);
    EXPECT_EQ(clicks, 3) << "a new press later does";

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked()) << "Space keeps working";

    hold->setFocus();
    QTest::keyClick(hold, Qt::Key_Return);
    EXPECT_EQ(holdClicks, 0);

    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 3);
}
