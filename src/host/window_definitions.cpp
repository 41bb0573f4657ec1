#include "host/window_definitions.h"

#include "host/app_identity.h"

namespace quorvel::host {

WindowSpec mainWindowSpec() {
    WindowSpec spec;
    spec.label = QString::fromLatin1(kMainWindowLabel);
    spec.page = QStringLiteral("index.html");
    spec.title = QString::fromLatin1(kProductName);
    spec.innerSize = QSize(760, 670);
    spec.minimumSize = QSize(760, 670);
    spec.maximumSize = QSize(760, 670);
    spec.resizable = false;
    spec.maximizable = false;
    spec.minimizable = true;
    spec.closable = true;
    spec.decorations = true;
    spec.transparent = true;
    spec.alwaysOnTop = false;
    spec.fullscreen = false;
    spec.skipTaskbar = false;
    spec.focused = true;
    spec.visible = true;
    return spec;
}

}  // namespace quorvel::host
