/*
 * Opens vector pictures through a lazily loaded backend module, held in one function-local static
 * shared by the whole process. openVectorImage asks that module for its backend, while
 * vectorImageModuleLoaded only asks whether loading has happened.
 */
#include "ui_common/vector_image.h"

#include "host/module_loader.h"

namespace quorvel::ui {

namespace {

host::LazyModule<VectorImageBackend>& module() {
    static host::LazyModule<VectorImageBackend> instance([]() {
        return host::loadBackend<VectorImageBackend>(QStringLiteral("quorvel-svg"),
                                                     "quorvel_svg_backend");
    });
    return instance;
}

}  // namespace

std::unique_ptr<VectorImage> openVectorImage(const QString& file) {
    const VectorImageBackend* backend = module().get();
    // A missing module and a backend with no open function both give null, just as an unreadable
    // file does.
    if (!backend || !backend->open) return nullptr;
    return backend->open(file);
}

bool vectorImageModuleLoaded() {
    return module().isLoaded();
}

}  // namespace quorvel::ui
