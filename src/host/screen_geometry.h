#pragma once

#include "host/window_system.h"

#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <optional>

// Between Qt's coordinates and the window system's physical pixels. Qt keeps each screen's
// top-left corner in physical pixels and scales only around it by the screen's factor: a monitor
// of factor 2 at 1920,0 is 960 wide in Qt's coordinates and still starts at 1920, so scaling
// whole coordinates would put it at 3840, over the monitor next to it.
namespace quorvel::host::screens {

// Rounded to whole pixels.
QPoint scaled(QPoint p, double r);
QSize scaled(QSize s, double r);

// A point of `screen` (none: unchanged).
QPoint toPhysical(QPoint logical, const QScreen* screen);
QPoint toLogical(QPoint physical, const QScreen* screen);

// The screen's area in physical pixels.
QRect physicalGeometry(const QScreen* screen);
// The screen showing a point given in physical pixels, or null.
QScreen* screenAtPhysical(QPoint physical);
// The screen showing a point given in Qt's coordinates, or `fallback`.
QScreen* screenAtLogical(QPoint logical, QScreen* fallback);

// A top-level widget's content and outer geometry in Qt's coordinates. Qt's window holds what the
// window system last reported; the widget keeps a copy of its own which, with monitors of
// different scale factors, can be left in physical pixels after the window moved. Once the
// window exists, only its own is read.
QRect contentGeometry(const QWidget* w);
QRect outerGeometry(const QWidget* w);

// The monitor as the window system interface reports it, in physical pixels.
Monitor toMonitor(const QScreen* screen);
// The same, none for no screen.
std::optional<Monitor> monitorOf(const QScreen* screen);
// Every monitor, in Qt's order of its screens.
QList<Monitor> allMonitors();
// The monitor showing a point given in physical pixels, or none.
std::optional<Monitor> monitorAtPhysical(QPoint physical);
// The mouse pointer in physical pixels.
QPoint cursorPhysical();

}  // namespace quorvel::host::screens
