#pragma once

#include "host/window_system.h"

#include <QSet>
#include <QString>

namespace quorvel::main_window {

// During a break, one full-screen, always-on-top overlay on every monitor but the main
// window's. Mirrored monitors share one overlay; an overlay whose monitor is gone is closed.
class BreakOverlays final {
public:
    explicit BreakOverlays(host::WindowSystem& windows);
    BreakOverlays(const BreakOverlays&) = delete;
    BreakOverlays& operator=(const BreakOverlays&) = delete;

    // "break-overlay-" + x + "_" + y + "_" + width + "x" + height of the monitor.
    static QString labelOf(const host::Monitor& monitor);

    // Creates, prepares or re-asserts the overlay of every other monitor and closes the rest.
    // Without the monitor layout or the main window's monitor it leaves everything as it is.
    void sync();
    // Shortly before a break: creates the overlays the next sync() will want, hidden and not yet
    // placed, so that the break only has to place and show them. Creates nothing that exists.
    void createAhead();
    // Closes every overlay and forgets them.
    void closeAll();

    const QSet<QString>& pendingLabels() const { return m_pending; }
    const QSet<QString>& preparedLabels() const { return m_prepared; }

private:
    void create(const QString& label);
    void prepare(const QString& label, const host::Monitor& monitor);
    void close(const QString& label);

    host::WindowSystem& m_windows;
    QSet<QString> m_pending;
    QSet<QString> m_prepared;
};

}  // namespace quorvel::main_window
