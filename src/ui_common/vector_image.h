#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

// Vector pictures (SVG), drawn at the size they are shown so they stay sharp at any scale. The
// drawing code and Qt Svg are the module "quorvel-svg", loaded with the first vector picture
// opened: most days none is, and the library stays out of memory.
namespace quorvel::ui {

class VectorImage {
public:
    virtual ~VectorImage() = default;
    // The picture's own size; empty when it names none.
    virtual QSize defaultSize() const = 0;
    virtual void render(QPainter& painter, const QRectF& target) = 0;
};

// What the module offers.
struct VectorImageBackend {
    // The picture in `file`; null when it cannot be read.
    std::unique_ptr<VectorImage> (*open)(const QString& file) = nullptr;
};

// The picture in `file`, through the module; null when the file cannot be read or the module is
// missing (the picture is then left out, as an unreadable one is).
std::unique_ptr<VectorImage> openVectorImage(const QString& file);

// Whether the module has been loaded in this process, for tests.
bool vectorImageModuleLoaded();

}  // namespace quorvel::ui
