/*
 * Keeps one borderless, always-on-top, fullscreen break overlay on every monitor except the one
 * the main window is on. Labels encode a monitor's position and size, so a changed monitor yields
 * a new label and sync() closes the old window. createAhead() builds hidden windows in advance;
 * sync() creates any still missing, prepares each new one once (tracked in m_prepared), re-raises
 * prepared ones and closes overlays no longer wanted; closeAll() removes every overlay. m_pending
 * stops a second creation of a label while createWindow for it is still running.
 */
#include "main_window/break_overlays.h"

#include "main_window/window_requests.h"

#include "host/logging.h"
#include "main_window/main_window_logging.h"
#include "host/window_definitions.h"

namespace quorvel::main_window {

using host::Monitor;
using host::Status;

namespace {

const QString kOverlayPrefix = QString::fromLatin1(host::kBreakOverlayPrefix);

}  // namespace

BreakOverlays::BreakOverlays(host::WindowSystem& windows) : m_windows(windows) {}

QString BreakOverlays::labelOf(const Monitor& monitor) {
    // A monitor at (1920, 0) sized 2560 × 1440 gets the prefix followed by "1920_0_2560x1440";
    // mirrored monitors with equal position and size share that label.
    return kOverlayPrefix + QString::number(monitor.position.x()) + QLatin1Char('_') +
           QString::number(monitor.position.y()) + QLatin1Char('_') +
           QString::number(monitor.size.width()) + QLatin1Char('x') +
           QString::number(monitor.size.height());
}

void BreakOverlays::sync() {
    const auto monitors = logQuery(QStringLiteral("monitors"), m_windows.monitors());
    const auto current =
        logQuery(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMainWindowLabel));
    // The labels are read once; a window created further down is checked with exists() instead of
    // this list.
    const QStringList labels = m_windows.labels();
    // Without the layout, or without knowing which monitor the break window is on, an overlay
    // could end up over the break window itself or replace good ones: try again next pass.
    if (!monitors || !current) return;

    QSet<QString> wanted;
    for (const Monitor& monitor : *monitors) {
        // An empty inner value means the query succeeded but named no monitor, so none is skipped
        // and every monitor gets an overlay.
        if (*current && monitor == **current) continue;
        const QString label = labelOf(monitor);
        if (wanted.contains(label)) continue;  // mirrored monitors share one overlay
        wanted.insert(label);

        bool exists = labels.contains(label);
        if (!exists) {
            // A window that vanished loses its prepared mark, so a recreated one is fully set up
            // again.
            m_prepared.remove(label);
            // A pending label means sync() was reached while createWindow for it had not returned,
            // so no second window is started.
            if (!m_pending.contains(label)) create(label);
            exists = m_windows.exists(label);
        }
        if (!exists) continue;
        // Prepared windows only get their topmost flag and visibility renewed each pass; the full
        // property set and placement run once per window.
        if (m_prepared.contains(label)) {
            logRequest(label + QStringLiteral(".setAlwaysOnTop(true)"),
                       m_windows.setAlwaysOnTop(label, true));
            logRequest(label + QStringLiteral(".show"), m_windows.show(label));
        } else {
            prepare(label, monitor);
            m_prepared.insert(label);
        }
    }

    for (const QString& label : labels) {
        if (!label.startsWith(kOverlayPrefix) || wanted.contains(label)) continue;
        m_prepared.remove(label);
        close(label);
    }
}

void BreakOverlays::createAhead() {
    const auto monitors = logQuery(QStringLiteral("monitors"), m_windows.monitors());
    const auto current =
        logQuery(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMainWindowLabel));
    if (!monitors || !current) return;
    const QStringList labels = m_windows.labels();
    for (const Monitor& monitor : *monitors) {
        if (*current && monitor == **current) continue;
        const QString label = labelOf(monitor);
        if (labels.contains(label) || m_pending.contains(label)) continue;
        m_prepared.remove(label);
        create(label);
    }
}

void BreakOverlays::create(const QString& label) {
    host::WindowSpec def;
    def.label = label;
    def.title = QStringLiteral("Break");
    def.page = QStringLiteral("break-overlay.html");
    def.decorations = false;
    def.resizable = false;
    def.minimizable = false;
    def.maximizable = false;
    def.closable = false;
    def.alwaysOnTop = true;
    def.skipTaskbar = true;
    def.focused = false;
    def.visible = false;
    def.fullscreen = false;

    m_pending.insert(label);
    const Status created = m_windows.createWindow(def);
    m_pending.remove(label);
    if (!created) {
        qCCritical(lcBreakOverlay).noquote()
            << QStringLiteral("failed to create ") + label << created.error;
    }
}

void BreakOverlays::prepare(const QString& label, const Monitor& monitor) {
    const QString dot = label + QLatin1Char('.');
    logRequest(dot + QStringLiteral("setDecorations(false)"),
               m_windows.setDecorations(label, false));
    logRequest(dot + QStringLiteral("setResizable(false)"), m_windows.setResizable(label, false));
    logRequest(dot + QStringLiteral("setMinimizable(false)"),
               m_windows.setMinimizable(label, false));
    logRequest(dot + QStringLiteral("setMaximizable(false)"),
               m_windows.setMaximizable(label, false));
    logRequest(dot + QStringLiteral("setClosable(false)"), m_windows.setClosable(label, false));
    logRequest(dot + QStringLiteral("setAlwaysOnTop(true)"), m_windows.setAlwaysOnTop(label, true));
    logRequest(dot + QStringLiteral("setPosition"), m_windows.setPosition(label, monitor.position));
    logRequest(dot + QStringLiteral("setSize"), m_windows.setSize(label, monitor.size));
    logRequest(dot + QStringLiteral("show"), m_windows.show(label));
    // Fullscreen comes after positioning, sizing and showing, so it applies to a window already on
    // its target monitor.
    logRequest(dot + QStringLiteral("setFullscreen(true)"), m_windows.setFullscreen(label, true));
}

void BreakOverlays::close(const QString& label) {
    const QString dot = label + QLatin1Char('.');
    // Closable, fullscreen and topmost are lifted before closing, since prepare() turned closing
    // off.
    logRequest(dot + QStringLiteral("setClosable(true)"), m_windows.setClosable(label, true));
    logRequest(dot + QStringLiteral("setFullscreen(false)"), m_windows.setFullscreen(label, false));
    logRequest(dot + QStringLiteral("setAlwaysOnTop(false)"),
               m_windows.setAlwaysOnTop(label, false));
    logRequest(dot + QStringLiteral("close"), m_windows.close(label));
}

void BreakOverlays::closeAll() {
    for (const QString& label : m_windows.labels()) {
        if (!label.startsWith(kOverlayPrefix)) continue;
        m_prepared.remove(label);
        close(label);
    }
    // Clearing both sets afterwards also drops marks for labels the window system no longer lists.
    m_prepared.clear();
    m_pending.clear();
}

}  // namespace quorvel::main_window
