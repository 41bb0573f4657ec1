/*
 * Reads with the lowercased file suffix as the format and detection off, and falls back to Qt's
 * content guess when there is no suffix or that read gives a null image.
 */
#include "ui_common/image_files.h"

#include <QFileInfo>
#include <QImageReader>

namespace quorvel::ui {

QImage readImageFile(const QString& path, bool autoTransform) {
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!format.isEmpty()) {
        QImageReader byName(path, format);
        byName.setAutoDetectImageFormat(false);
        byName.setAutoTransform(autoTransform);
        const QImage image = byName.read();
        if (!image.isNull()) return image;
    }
    QImageReader guessed(path);
    guessed.setAutoTransform(autoTransform);
    return guessed.read();
}

}  // namespace quorvel::ui
