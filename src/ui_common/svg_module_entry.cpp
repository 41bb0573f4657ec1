// The entry point of the module "quorvel-svg": vector pictures drawn by Qt Svg.
#include "ui_common/vector_image.h"

#include <QSvgRenderer>

namespace {

using namespace quorvel::ui;

// Wraps a QSvgRenderer loaded from a file; only the backend's open checks whether the load
// succeeded.
class SvgImage final : public VectorImage {
public:
    explicit SvgImage(const QString& file) : m_renderer(file) {}
    bool isValid() const { return m_renderer.isValid(); }
    QSize defaultSize() const override { return m_renderer.defaultSize(); }
    void render(QPainter& painter, const QRectF& target) override {
        m_renderer.render(&painter, target);
    }

private:
    QSvgRenderer m_renderer;
};

// open returns null for any file the renderer cannot load, so this backend hands out only valid
// images.
const VectorImageBackend kBackend{
    .open = [](const QString& file) -> std::unique_ptr<VectorImage> {
        auto image = std::make_unique<SvgImage>(file);
        if (!image->isValid()) return nullptr;
        return image;
    },
};

}  // namespace

// Exported with C linkage so the module's symbol can be found by name. The pointer refers to a
// static object that lives as long as the module does.
extern "C" Q_DECL_EXPORT const VectorImageBackend* quorvel_svg_backend() {
    return &kBackend;
}
