/*
 * Converts between Qt's coordinates and physical pixels by scaling only a point's offset from its
 * screen's top-left corner, which stays fixed. It also builds the Monitor records the window
 * system reports from QGuiApplication's screens. Monitor and screen lookups walk the screens in
 * Qt's order and take the first match.
 */
#include "host/screen_geometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

namespace quorvel::host::screens {

QPoint scaled(QPoint p, double r) {
    return {qRound(p.x() * r), qRound(p.y() * r)};
}
QSize scaled(QSize s, double r) {
    return {qRound(s.width() * r), qRound(s.height() * r)};
}

// With factor 2 and origin 1920,0, logical 2000,100 has offset 80,100, which scales to 160,200,
// giving physical 2080,200.
QPoint toPhysical(QPoint logical, const QScreen* screen) {
    if (!screen) return logical;
    const QPoint origin = screen->geometry().topLeft();
    return origin + scaled(logical - origin, screen->devicePixelRatio());
}

QPoint toLogical(QPoint physical, const QScreen* screen) {
    if (!screen) return physical;
    const QPoint origin = screen->geometry().topLeft();
    return origin + scaled(physical - origin, 1.0 / screen->devicePixelRatio());
}

// The origin stays unscaled and only the size grows, so a 960x1080 screen of factor 2 at 1920,0
// covers 1920,0 through 3839,2159.
QRect physicalGeometry(const QScreen* screen) {
    return {screen->geometry().topLeft(),
            scaled(screen->geometry().size(), screen->devicePixelRatio())};
}

QScreen* screenAtPhysical(QPoint physical) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (physicalGeometry(screen).contains(physical)) return screen;
    }
    return nullptr;
}

QScreen* screenAtLogical(QPoint logical, QScreen* fallback) {
    QScreen* screen = QGuiApplication::screenAt(logical);
    return screen ? screen : fallback;
}

QRect contentGeometry(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    // The QWindow's record is read only when the handle exists and the widget is marked created;
    // otherwise the widget's own copy is used.
    return handle && w->testAttribute(Qt::WA_WState_Created) ? handle->geometry() : w->geometry();
}

QRect outerGeometry(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle && w->testAttribute(Qt::WA_WState_Created) ? handle->frameGeometry()
                                                             : w->frameGeometry();
}

Monitor toMonitor(const QScreen* screen) {
    const double r = screen->devicePixelRatio();
    Monitor m;
    m.name = screen->name();
    const QRect physical = physicalGeometry(screen);
    m.position = physical.topLeft();
    m.size = physical.size();
    m.scaleFactor = r;
    // The work area's corner can lie away from the screen's origin, below a panel for instance, so
    // it goes through toPhysical, while its size is scaled as a whole.
    m.workArea = QRect(toPhysical(screen->availableGeometry().topLeft(), screen),
                       scaled(screen->availableGeometry().size(), r));
    return m;
}

std::optional<Monitor> monitorOf(const QScreen* screen) {
    return screen ? std::optional(toMonitor(screen)) : std::nullopt;
}

QList<Monitor> allMonitors() {
    QList<Monitor> out;
    for (const QScreen* screen : QGuiApplication::screens()) out.append(toMonitor(screen));
    return out;
}

std::optional<Monitor> monitorAtPhysical(QPoint physical) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const Monitor m = toMonitor(screen);
        if (m.rect().contains(physical)) return m;
    }
    return std::nullopt;
}

QPoint cursorPhysical() {
    const QPoint logical = QCursor::pos();
    return toPhysical(logical, QGuiApplication::screenAt(logical));
}

}  // namespace quorvel::host::screens
