/*
 * Shows one routine picture, read through the ui helpers: as a vector image for .svg names,
 * otherwise as a raster image. The picture is scaled into the widget with its aspect kept and
 * cached as a device-pixel pixmap. That pixmap is redrawn only when the size changes or a new
 * source clears it.
 */
#include "main_window/routine_image_view.h"

#include "ui_common/image_files.h"
#include "ui_common/vector_image.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

RoutineImageView::RoutineImageView(QWidget* parent) : QWidget(parent) {
    // Height follows width through heightForWidth, so layouts size the box from its width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(80);
}

RoutineImageView::~RoutineImageView() = default;

void RoutineImageView::setSource(const QString& source, const QString& file) {
    if (source == m_source) return;
    m_source = source;
    setProperty("source", source);
    m_svg.reset();
    m_image = QImage();
    m_cache = QPixmap();
    if (!file.isEmpty()) {
        if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
            m_svg = ui::openVectorImage(file);
        } else {
            m_image = ui::readImageFile(file, /*autoTransform=*/true);
        }
    }
    update();
}

bool RoutineImageView::hasPicture() const {
    return m_svg || !m_image.isNull();
}

void RoutineImageView::setMaximumPictureHeight(int height) {
    if (height == m_maxPictureHeight) return;
    m_maxPictureHeight = height;
    updateGeometry();
}

int RoutineImageView::heightForWidth(int width) const {
    // The height is 16:9 of the width, capped: 320 wide gives 180, and 480 wide gives 270, which
    // the default cap cuts to 220.
    return std::min(width * 9 / 16, m_maxPictureHeight);
}

void RoutineImageView::paintEvent(QPaintEvent*) {
    if (!hasPicture()) return;
    const QRect box = rect();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(box.width() * ratio)),
                       static_cast<int>(std::lround(box.height() * ratio)));
    if (m_cache.isNull() || m_cache.size() != pixels) {
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF natural = m_svg ? QSizeF(m_svg->defaultSize()) : QSizeF(m_image.size());
        // An empty natural size falls back to 16:9, so scaled() still has a ratio to keep.
        if (natural.isEmpty()) natural = QSizeF(16, 9);
        const QSizeF fitted = natural.scaled(QSizeF(pixels), Qt::KeepAspectRatio);
        // Centers the fitted picture, leaving the spare sides transparent.
        const QRectF target((pixels.width() - fitted.width()) / 2.0,
                            (pixels.height() - fitted.height()) / 2.0, fitted.width(),
                            fitted.height());
        if (m_svg) {
            m_svg->render(painter, target);
        } else {
            painter.drawImage(target, m_image);
        }
        painter.end();
        m_cache = pixmap;
    }
    QPainter painter(this);
    painter.drawPixmap(box, m_cache);
}

}  // namespace quorvel::main_window
