#include "ui_common/focus_ring.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

using quorvel::ui::FocusRing;

namespace {

struct Page {
    QWidget window;
    QPushButton* first = new QPushButton(QStringLiteral("Start day"), &window);
    QPushButton* second = new QPushButton(QStringLiteral("Quit"), &window);
    Page() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.resize(400, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
};

QRect grown(const QWidget* w) {
    const int g = FocusRing::kGap + FocusRing::kWidth;
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()).adjusted(-g, -g, g, g);
}

}  // namespace

// The ring follows keyboard focus just outside the focused control, and only while the user
// works with the keyboard; a pointer press puts it away.
TEST(FocusRing, ShowsAroundTheKeyboardFocusOnlyWhileTheKeyboardIsUsed) {
    FocusRing ring;
    Page page;
    EXPECT_FALSE(ring.isShown()) << "no ring before any key is pressed";

    QTest::keyClick(page.first, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(page.second->hasFocus());
    ASSERT_TRUE(ring.isShown());
    EXPECT_EQ(ring.target(), page.second);
    EXPECT_EQ(ring.ringGeometry(), grown(page.second));

    QTest::keyClick(page.second, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(ring.target(), page.first);
    EXPECT_EQ(ring.ringGeometry(), grown(page.first));

    QTest::mousePress(page.second, Qt::LeftButton);
    QTest::mouseRelease(page.second, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(ring.isShown()) << "a click leaves no ring";
}

// The ring is drawn over the window: the focused control keeps its size, and a control that
// moves takes the ring along.
TEST(FocusRing, ChangesNoSizeAndFollowsAMovedControl) {
    FocusRing ring;
    Page page;
    const QSize before = page.second->size();
    QTest::keyClick(page.first, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(ring.isShown());
    EXPECT_EQ(page.second->size(), before);

    page.window.resize(600, 160);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(ring.ringGeometry(), grown(page.second));

    page.second->hide();
    QApplication::processEvents();
    EXPECT_NE(ring.target(), page.second);
}
