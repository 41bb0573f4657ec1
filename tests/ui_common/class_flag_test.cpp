#include "ui_common/class_flag.h"

#include <QLabel>
#include <QPalette>
#include <QProxyStyle>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const QColor kPlain(0x00, 0x00, 0xff);
const QColor kWarm(0xff, 0x00, 0x00);
const QColor kDialog(0x00, 0x80, 0x00);

// Counts how often the label is styled.
class CountingStyle : public QProxyStyle {
public:
    int polished = 0;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override {
        ++polished;
        QProxyStyle::polish(widget);
    }
};

// A page whose label is styled by flags on itself and on the page.
struct FlaggedPage {
    CountingStyle style;  // outlives the page, which uses it until its end
    QWidget page;
    QLabel* label = new QLabel(QStringLiteral("text"), &page);

    FlaggedPage() {
        label->setStyle(&style);
        page.setStyleSheet(QStringLiteral("QLabel { color: #0000ff; }"
                                          "QLabel[is-warm=\"true\"] { color: #ff0000; }"
                                          "[dialog-open=\"true\"] QLabel { color: #008000; }"));
    }
    QColor color() const { return label->palette().color(QPalette::WindowText); }
};

}  // namespace

// Flags set before the page is first styled take effect when it is; no styling is done for them
// ahead of that.
TEST(ClassFlag, FlagsSetBeforeThePageIsStyledApplyWhenItIs) {
    FlaggedPage fixture;
    EXPECT_TRUE(ui::setClassFlag(fixture.label, "is-warm", true));
    EXPECT_TRUE(ui::setClassFlag(&fixture.page, "is-warm", true, /*descendants=*/true));
    EXPECT_EQ(fixture.style.polished, 0);

    fixture.page.ensurePolished();
    EXPECT_EQ(fixture.style.polished, 1);
    EXPECT_EQ(fixture.color(), kWarm);
}

// Once styled, every change of a flag restyles at once, on the widget or on its whole subtree.
TEST(ClassFlag, ChangesAfterStylingRestyleAtOnce) {
    FlaggedPage fixture;
    fixture.page.ensurePolished();
    ASSERT_EQ(fixture.color(), kPlain);

    EXPECT_TRUE(ui::setClassFlag(fixture.label, "is-warm", true));
    EXPECT_EQ(fixture.color(), kWarm);
    EXPECT_FALSE(ui::setClassFlag(fixture.label, "is-warm", true));
    EXPECT_TRUE(ui::setClassFlag(fixture.label, "is-warm", false));
    EXPECT_EQ(fixture.color(), kPlain);

    EXPECT_TRUE(ui::setClassFlag(&fixture.page, "dialog-open", true, /*descendants=*/true));
    EXPECT_EQ(fixture.color(), kDialog);
    EXPECT_TRUE(ui::setClassFlag(&fixture.page, "dialog-open", false, /*descendants=*/true));
    EXPECT_EQ(fixture.color(), kPlain);
}
