/*
 * Tests a label that shows countdown text with one fixed-width cell per digit. shapeOf turns the
 * text into its shape by replacing each digit with a fill character, and setCountdown splits the
 * text into runs, each with an x position and a width: non-digit text as one run, and each digit
 * and each character between digits as its own cell. The Shown fixture centres the label in a
 * shown window with a 20 px font, and repaintFor uses a PaintLog event filter to record every
 * region painted after a new value. While the shape stays the same, only the changed cells should
 * repaint and the size should hold; a new shape resizes the label and repaints all of it.
 */
#include "ui_common/countdown_label.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPaintEvent>
#include <QVBoxLayout>

using quorvel::ui::CountdownLabel;

namespace {

// The regions the label is asked to paint.
class PaintLog final : public QObject {
public:
    // Qt removes an event filter when its object is destroyed, so the log records paints only
    // while it lives (here, for one repaintFor call).
    explicit PaintLog(QWidget* target) { target->installEventFilter(this); }
    QList<QRegion> regions;

protected:
    // Returning false passes the paint on to the label, so the log only watches and does not
    // change what is drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        // One change can bring several paint events, so each region is kept and repaintFor joins
        // them.
        if (event->type() == QEvent::Paint) regions << static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

struct Shown {
    QWidget window;
    // window is declared first, so it exists before this initializer takes its address; as the
    // parent, it deletes the label.
    CountdownLabel* label = new CountdownLabel(&window);

    Shown() {
        auto* layout = new QVBoxLayout(&window);
        // The centring keeps the label at its own width instead of stretching it across the 400 px
        // window.
        layout->addWidget(label, 0, Qt::AlignHCenter);
        QFont font = label->font();
        // A pixel size keeps glyph widths the same whatever the screen's DPI, so the cell widths
        // the tests compare are stable.
        font.setPixelSize(20);
        label->setFont(font);
        window.resize(400, 80);
        window.show();
    }

    QRegion repaintFor(const QString& text) {
        // Flushes paints still pending from show() or an earlier value before the log starts, so
        // only paints caused by the new text are counted.
        QApplication::processEvents();
        PaintLog log(label);
        label->setCountdown(text);
        // Repaints are delivered while events are processed; without this the log would stay
        // empty.
        QApplication::processEvents();
        QRegion all;
        for (const QRegion& r : log.regions) all += r;
        return all;
    }
};

TEST(CountdownLabel, ShapesAndCells) {
    // Letters, spaces and the colon stay, and each digit becomes the fill: "54:59" gives "00:00",
    // and with '8' "120:00" gives "888:88".
    EXPECT_EQ(CountdownLabel::shapeOf("Next break in 54:59"), "Next break in 00:00");
    EXPECT_EQ(CountdownLabel::shapeOf("Ready: 120:00", QLatin1Char('8')), "Ready: 888:88");

    Shown shown;
    shown.label->setCountdown("Next break in 54:59");
    EXPECT_EQ(shown.label->text(), "Next break in 54:59");
    // "Next break in " and five cells: 5, 4, ":", 5, 9.
    const auto& runs = shown.label->runs();
    // Six runs: the 14-character "Next break in " plus the cells 5, 4, ":", 5 and 9.
    ASSERT_EQ(runs.size(), 6);
    EXPECT_FALSE(runs[0].digit);
    EXPECT_EQ(runs[0].length, 14);
    EXPECT_TRUE(runs[1].digit);
    EXPECT_FALSE(runs[3].digit);
    EXPECT_EQ(runs[1].width, runs[5].width) << "every digit has the same cell";
    // The text is centred in the label, which is as wide as the text.
    const qreal left = runs.front().x;
    const qreal right = runs.back().x + runs.back().width;
    // The left margin (first run's x) must match the right margin (label width minus the last
    // run's end) within 1 px.
    EXPECT_NEAR(left, shown.label->width() - right, 1.0);
}

TEST(CountdownLabel, ANewValueRepaintsOnlyTheCellsThatChanged) {
    struct Case {
        const char* from;
        const char* to;
        int cells;  // changed digit cells; -1: all of the label
    };
    // For "10:00" to "09:59" all four digits change while the colon does not, so four cells
    // repaint.
    const Case cases[] = {
        {"Next break in 54:59", "Next break in 54:58", 1},
        {"Next break in 54:50", "Next break in 54:49", 2},
        {"Next break in 10:00", "Next break in 09:59", 4},
        {"Ready: 55:00", "Next break in 54:59", -1},          // a new shape
        {"Next break in 100:00", "Next break in 99:59", -1},  // a digit fewer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Shown shown;
        shown.label->setCountdown(c.from);
        // The size is read after the first value, so it is the size fitted to the old text.
        const QSize before = shown.label->size();
        const QRegion painted = shown.repaintFor(c.to);
        EXPECT_EQ(shown.label->text(), c.to);
        // Equal minimum and maximum sizes mean the label has a fixed size.
        EXPECT_EQ(shown.label->minimumSize(), shown.label->maximumSize()) << "a fixed size";
        if (c.cells < 0) {
            // A new shape ("Ready: 55:00" to "Next break in …", or "100:00" losing a digit)
            // repaints the whole label and changes its size.
            EXPECT_EQ(painted.boundingRect(), shown.label->rect());
            EXPECT_NE(shown.label->size(), before);
            continue;
        }
        EXPECT_EQ(shown.label->size(), before);
        // runs[1] is the first digit cell, and all digit cells share its width.
        const qreal cell = shown.label->runs()[1].width;
        // The upper bound allows one extra cell and 4 px for a colon or an edge between changed
        // cells: with a 10 px cell, four changed cells pass for a width of 40 to 54 px.
        EXPECT_LE(painted.boundingRect().width(), c.cells * cell + cell + 4);
        EXPECT_GE(painted.boundingRect().width(), c.cells * cell);
    }
}

TEST(CountdownLabel, AFontChangeFitsTheLabelAgain) {
    Shown shown;
    shown.label->setCountdown("Next break in 54:59");
    const int width = shown.label->width();
    QFont larger = shown.label->font();
    larger.setPixelSize(40);
    shown.label->setFont(larger);
    // Doubling the pixel size from 20 to 40 must widen the label by more than half, for example
    // from 200 px to over 300.
    EXPECT_GT(shown.label->width(), width * 3 / 2);
    EXPECT_EQ(shown.label->minimumSize(), shown.label->maximumSize());
    // The label is refitted around the larger text, so it is still centred within 1 px.
    EXPECT_NEAR(
        shown.label->runs().front().x,
        shown.label->width() - shown.label->runs().back().x - shown.label->runs().back().width,
        1.0);
}

}  // namespace
