#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

namespace quorvel::ui {
class VectorImage;
}

namespace quorvel::main_window {

// The picture on the routine card: one image scaled to fit a 16:9 box. Vector images are drawn
// at the size they are shown, so they stay sharp at any scale and pixel density.
class RoutineImageView final : public QWidget {
public:
    explicit RoutineImageView(QWidget* parent);
    ~RoutineImageView() override;

    // Loads `file` (empty clears the image). `source` is the path as the card names it.
    void setSource(const QString& source, const QString& file);

    const QString& source() const { return m_source; }
    bool hasPicture() const;

    // On short screens the picture gives up height first, so the checklist and the complete
    // button stay in view.
    void setMaximumPictureHeight(int height);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {320, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_source;
    int m_maxPictureHeight = 220;
    std::unique_ptr<ui::VectorImage> m_svg;
    QImage m_image;
    QPixmap m_cache;
};

}  // namespace quorvel::main_window
