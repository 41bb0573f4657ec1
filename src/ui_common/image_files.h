#pragma once

#include <QImage>
#include <QString>

namespace quorvel::ui {

// Reads the image at `path` in the format its name ends with (".png": PNG), and only when that
// fails lets Qt guess from the content. Qt's guess asks every image format plugin about the file
// first, which loads them all (a megabyte and more that stays for the life of the process); the
// application's own images are named for their format. `autoTransform` follows the image's
// orientation tag. A null image when the file cannot be read.
QImage readImageFile(const QString& path, bool autoTransform = false);

}  // namespace quorvel::ui
