#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel::ui {

// The backdrop layer of a dialog drawn over a page: dims the page (#0b172880), covers it whole
// and follows its size, and keeps pointer input from reaching the page behind. The card it
// holds keeps a margin of 16 on each side and is at most 440 wide.
class DialogOverlay final : public QWidget {
public:
    static constexpr int kCardMaxWidth = 440;
    static constexpr int kCardMargin = 16;

    explicit DialogOverlay(QWidget* page);

    void setCard(QWidget* card);

    // The card's width for an overlay `overlayWidth` wide: never under 1.
    static int cardWidthFor(int overlayWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Pointer input stops here: the page behind neither scrolls nor takes clicks.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitCard();

    QPointer<QWidget> m_card;
};

}  // namespace quorvel::ui
