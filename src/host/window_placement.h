#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>
#include <optional>

// Where a top-level widget's frame and content go when the window is moved.
namespace quorvel::host {

// The frame's size around the content as the window shows it now; none when the window shows
// no frame (or the window system has not reported it yet).
std::optional<QMargins> frameMarginsAround(const QWidget* w);

// Puts the window's outer top-left corner at `logical` (Qt's coordinates), keeping its content
// size. A decorated window that already exists has its content placed inside the frame as the
// window system reports it now, or as `lastSeenFrame` when it reports none.
void placeWindow(QWidget* w, QPoint logical, bool decorated, const QMargins& lastSeenFrame);

}  // namespace quorvel::host
