#include "host/window_placement.h"

#include "host/screen_geometry.h"

#include <QWindow>

namespace quorvel::host {

using namespace screens;

std::optional<QMargins> frameMarginsAround(const QWidget* w) {
    const QRect frame = outerGeometry(w);
    const QRect inner = contentGeometry(w);
    if (frame == inner) return std::nullopt;
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

void placeWindow(QWidget* w, QPoint logical, bool decorated, const QMargins& lastSeenFrame) {
    const QSize size = contentGeometry(w).size();
    if (!decorated) {
        // A window that just lost its frame can still be placed by the old frame margins with
        // move(); setGeometry() lands where asked.
        w->setGeometry(QRect(logical, size));
    } else if (!w->testAttribute(Qt::WA_WState_Created)) {
        w->move(logical);  // placed by its frame when it is shown
    } else {
        // The content goes inside the frame as the window system reports it now, or as last
        // seen: a window that just got its frame back does not know the frame's size yet, and
        // move() would then put the content where the frame belongs.
        QMargins margins = w->windowHandle()->frameMargins();
        if (margins.isNull()) margins = lastSeenFrame;
        w->setGeometry(QRect(logical + QPoint(margins.left(), margins.top()), size));
    }
}

}  // namespace quorvel::host
