/*
 * Builds the main window's definition with the label and title from the app identity, the index
 * page, and a content size of 760 × 670 that is also its minimum and maximum. Every flag is set
 * explicitly, so resizable and maximizable end up off although WindowSpec's defaults leave them
 * on.
 */
#include "host/window_definitions.h"

#include "host/app_identity.h"

namespace quorvel::host {

WindowSpec mainWindowSpec() {
    WindowSpec def;
    def.label = QString::fromLatin1(kMainWindowLabel);
    def.page = QStringLiteral("index.html");
    def.title = QString::fromLatin1(kProductName);
    def.innerSize = QSize(760, 670);
    def.minimumSize = QSize(760, 670);
    def.maximumSize = QSize(760, 670);
    def.resizable = false;
    def.maximizable = false;
    def.minimizable = true;
    def.closable = true;
    def.decorations = true;
    def.transparent = true;
    def.alwaysOnTop = false;
    def.fullscreen = false;
    def.skipTaskbar = false;
    def.focused = true;
    def.visible = true;
    return def;
}

}  // namespace quorvel::host
