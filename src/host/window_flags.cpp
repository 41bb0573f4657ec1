#include "host/window_flags.h"

#include "host/screen_geometry.h"

#include <QWindow>

namespace quorvel::host {

Qt::WindowFlags windowFlagsFor(const WindowSpec& s) {
    Qt::WindowFlags flags = s.skipTaskbar ? Qt::Tool : Qt::Window;
    if (!s.decorations) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (s.minimizable) flags |= Qt::WindowMinimizeButtonHint;
        if (s.maximizable) flags |= Qt::WindowMaximizeButtonHint;
        if (s.closable) flags |= Qt::WindowCloseButtonHint;
    }
    if (s.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void applyWindowFlags(QWidget* w, Qt::WindowFlags flags) {
    if (w->windowFlags() == flags) return;

    // A window that has never been on screen takes its flags with it when its native window is
    // made. Setting them the long way would reparent it, and restyle its whole finished page,
    // for nothing.
    if (!w->parentWidget() && !w->testAttribute(Qt::WA_WState_Created) &&
        (w->windowFlags() & Qt::Window) && (flags & Qt::Window)) {
        w->overrideWindowFlags(flags);
        return;
    }

    // A window that already has its native window keeps it when only its hints change (frame,
    // buttons, on top): the hints are updated in place. Making the native window anew would drop
    // its activation, and with it the keyboard, until the user clicks into it.
    QWindow* native = w->windowHandle();
    if (native && w->testAttribute(Qt::WA_WState_Created) &&
        (w->windowFlags() & Qt::WindowType_Mask) == (flags & Qt::WindowType_Mask)) {
        w->overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }

    const bool wasVisible = w->isVisible();
    const QRect geometry = screens::contentGeometry(w);
    const Qt::WindowStates states = w->windowState();
    w->setWindowFlags(flags);
    if (wasVisible && !w->isVisible()) {
        if (!(states & (Qt::WindowFullScreen | Qt::WindowMaximized))) w->setGeometry(geometry);
        w->setWindowState(states);
        w->show();
    }
}

}  // namespace quorvel::host
