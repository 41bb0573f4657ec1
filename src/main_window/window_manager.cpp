#include "main_window/window_manager.h"

#include "main_window/window_manager_parts.h"

#include "host/logging.h"
#include "host/window_definitions.h"
#include "session/session_engine.h"

#include <QEasingCurve>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

using namespace detail;

using host::Monitor;
using host::Status;

SessionAccess SessionAccess::of(SessionEngine& engine) {
    SessionAccess access;
    access.isBreak = [&engine]() { return engine.isBreak(); };
    access.isCompactMode = [&engine]() { return engine.isCompactMode(); };
    access.setCompactMode = [&engine](bool on) { engine.setCompactMode(on); };
    access.isReminderShowing = [&engine]() {
        return !engine.upcomingBreakReminderMessage().isEmpty();
    };
    access.preferences = [&engine]() -> const model::Preferences& { return engine.preferences(); };
    access.stats = [&engine]() -> const model::StatsRecord& { return engine.stats(); };
    access.redraw = [&engine]() { engine.refreshView(); };
    return access;
}

WindowManager::WindowManager(host::WindowSystem& windows, host::Scheduler& scheduler,
                             const host::Clock& clock, host::EventBus* bus)
    : m_windows(windows), m_scheduler(scheduler), m_clock(clock), m_bus(bus) {}

WindowManager::~WindowManager() {
    cancelTimer(m_animationTimer);
    cancelTimer(m_enforcerTimer);
    cancelTimer(m_drainTimer);
    cancelTimer(m_fullscreenTimer);
}

QString WindowManager::overlayLabel(const Monitor& monitor) {
    return kOverlayPrefix + QString::number(monitor.position.x()) + QLatin1Char('_') +
           QString::number(monitor.position.y()) + QLatin1Char('_') +
           QString::number(monitor.size.width()) + QLatin1Char('x') +
           QString::number(monitor.size.height());
}

QPoint WindowManager::compactPosition(const Monitor& monitor) {
    const int inset = std::max(0, monitor.size.width() - kCompactWidth - kCompactMargin);
    return {monitor.position.x() + inset, monitor.position.y() + kCompactMargin};
}

// ---- session access ------------------------------------------------------------------------

bool WindowManager::isBreak() const {
    return m_session.isBreak && m_session.isBreak();
}

bool WindowManager::isCompact() const {
    return m_session.isCompactMode ? m_session.isCompactMode() : m_fallbackCompact;
}

void WindowManager::setCompact(bool on) {
    if (m_session.setCompactMode) {
        m_session.setCompactMode(on);
    } else {
        m_fallbackCompact = on;
    }
}

bool WindowManager::compactLayoutWanted() const {
    return isCompact() && !isBreak();
}

void WindowManager::redraw() {
    if (m_session.redraw) m_session.redraw();
}

// ---- requests --------------------------------------------------------------------------------

bool WindowManager::request(const QString& operation, const Status& status) const {
    if (!status)
        qCCritical(lcWindow).noquote() << operation + QStringLiteral(" failed") << status.error;
    return status.ok;
}

template <typename T>
std::optional<T> WindowManager::query(const QString& operation,
                                      const host::Result<T>& result) const {
    if (!result) {
        qCCritical(lcWindow).noquote() << operation + QStringLiteral(" failed") << result.error;
        return std::nullopt;
    }
    return result.value;
}

// The monitor under the main window, also asked by the auxiliary windows' sizing.
template std::optional<std::optional<Monitor>> WindowManager::query(
    const QString& operation, const host::Result<std::optional<Monitor>>& result) const;

void WindowManager::cancelTimer(host::TimerId& id) {
    if (id) m_scheduler.cancel(id);
    id = 0;
}

// ---- ordered flows ---------------------------------------------------------------------------

void WindowManager::runInOrder(FlowStep step) {
    m_flows.push_back(std::move(step));
    runNextFlow();
}

void WindowManager::runNextFlow() {
    if (m_flowRunning || m_flows.empty()) return;
    m_flowRunning = true;
    FlowStep step = std::move(m_flows.front());
    m_flows.pop_front();
    step([this]() {
        m_flowRunning = false;
        runNextFlow();
    });
}

void WindowManager::leaveFullscreenVerified(const QString& label, const QString& context,
                                            std::function<void()> done) {
    request(context + QStringLiteral(".setFullscreen(false)"),
            m_windows.setFullscreen(label, false));
    pollFullscreen(label, context, m_clock.nowMs(), std::move(done));
}

void WindowManager::pollFullscreen(const QString& label, const QString& context, qint64 startedAt,
                                   std::function<void()> done) {
    if (m_clock.nowMs() - startedAt >= kFullscreenLimitMs) {
        // The window system did not confirm in time: ask once more and go on.
        request(context + QStringLiteral(".setFullscreen(false-retry)"),
                m_windows.setFullscreen(label, false));
        done();
        return;
    }
    const std::optional<bool> fullscreen =
        query(context + QStringLiteral(".isFullscreen"), m_windows.isFullscreen(label));
    if (!fullscreen || !*fullscreen) {
        done();
        return;
    }
    m_fullscreenTimer = m_scheduler.singleShot(
        kFullscreenPollMs, [this, label, context, startedAt, done = std::move(done)]() mutable {
            m_fullscreenTimer = 0;
            pollFullscreen(label, context, startedAt, std::move(done));
        });
}

// ---- compact mode ----------------------------------------------------------------------------

void WindowManager::enterCompactMode() {
    if (isBreak()) return;
    // The engine may raise its compact flag before asking (start of the day); the geometry kept
    // on entry tells whether this window has actually been made compact.
    if (isCompact() && m_compactGeometry) return;

    const WindowGeometry geometry = readMainGeometry();
    if (geometry.wasMaximized) {
        request(QStringLiteral("unmaximize(compact-prep)"), m_windows.unmaximize(kMain));
    }
    m_compactGeometry = geometry;

    setCompact(true);
    m_compactReminderExpanded = false;
    applyCompactWindowMode();
    runInOrder([this](std::function<void()> done) {
        redraw();
        done();
    });
}

WindowManager::WindowGeometry WindowManager::readMainGeometry() {
    WindowGeometry geometry;
    const std::optional<bool> maximized =
        query(QStringLiteral("isMaximized"), m_windows.isMaximized(kMain));
    geometry.position = query(QStringLiteral("outerPosition"), m_windows.outerPosition(kMain));
    // Sizes are set as content sizes, so the content size is what is kept: keeping the outer
    // size would grow the window by its frame on every return.
    geometry.size = query(QStringLiteral("innerSize"), m_windows.innerSize(kMain));
    geometry.wasMaximized = maximized.value_or(false);
    return geometry;
}

void WindowManager::restoreMainGeometry(const WindowGeometry& geometry, const QString& context) {
    const QString suffix = QLatin1Char('(') + context + QLatin1Char(')');
    if (geometry.wasMaximized) {
        request(QStringLiteral("maximize") + suffix, m_windows.maximize(kMain));
        return;
    }
    if (geometry.size) {
        request(QStringLiteral("setSize") + suffix, m_windows.setSize(kMain, *geometry.size));
    }
    if (geometry.position) {
        request(QStringLiteral("setPosition") + suffix,
                m_windows.setPosition(kMain, *geometry.position));
    }
}

void WindowManager::applyCompactWindowMode() {
    runInOrder([this](std::function<void()> done) {
        // Asked for earlier (at the start of the day, after a break) and run only now: the
        // user's "Expand" since then, or a break, wins over this layout.
        if (!compactLayoutWanted()) {
            done();
            return;
        }
        const std::optional<std::optional<Monitor>> monitor =
            query(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMain));
        if (!monitor || !*monitor) {
            // Without a monitor there is no corner to go to; the window keeps its frame.
            done();
            return;
        }
        const Monitor target = **monitor;
        leaveFullscreenVerified(
            kMain, QStringLiteral("applyCompactWindowMode"),
            [this, target, done = std::move(done)]() {
                if (!compactLayoutWanted()) {
                    done();
                    return;
                }
                request(QStringLiteral("unmaximize"), m_windows.unmaximize(kMain));
                request(QStringLiteral("unminimize"), m_windows.unminimize(kMain));
                request(QStringLiteral("setDecorations(false)"),
                        m_windows.setDecorations(kMain, false));
                request(QStringLiteral("setResizable(false)"),
                        m_windows.setResizable(kMain, false));
                request(QStringLiteral("setAlwaysOnTop(true)"),
                        m_windows.setAlwaysOnTop(kMain, true));
                request(QStringLiteral("setSize(compact)"),
                        m_windows.setSize(kMain, QSize(kCompactWidth, kCompactHeight)));
                request(QStringLiteral("setPosition(compact)"),
                        m_windows.setPosition(kMain, compactPosition(target)));
                request(QStringLiteral("setFocus"), m_windows.setFocus(kMain));
                ++m_resizeGeneration;
                m_compactHeight = kCompactHeight;
                done();
            });
    });
}

void WindowManager::leaveCompactMode() {
    if (!isCompact()) return;
    setCompact(false);
    m_compactReminderExpanded = false;
    std::optional<WindowGeometry> geometry = std::move(m_compactGeometry);
    m_compactGeometry.reset();
    runInOrder([this, geometry](std::function<void()> done) {
        restoreWindowAfterCompactMode(geometry, std::move(done));
    });
    runInOrder([this](std::function<void()> done) {
        redraw();
        done();
    });
}

void WindowManager::restoreWindowAfterCompactMode(std::optional<WindowGeometry> geometry,
                                                  std::function<void()> done) {
    ++m_resizeGeneration;
    m_compactHeight = kCompactHeight;
    leaveFullscreenVerified(
        kMain, QStringLiteral("restoreWindowAfterCompactMode"),
        [this, geometry, done = std::move(done)]() {
            request(QStringLiteral("unmaximize(restore-prep)"), m_windows.unmaximize(kMain));
            request(QStringLiteral("unminimize(restore-prep)"), m_windows.unminimize(kMain));
            request(QStringLiteral("setDecorations(true)"), m_windows.setDecorations(kMain, true));
            request(QStringLiteral("setResizable(false)"), m_windows.setResizable(kMain, false));
            request(QStringLiteral("setMaximizable(false)"),
                    m_windows.setMaximizable(kMain, false));
            request(QStringLiteral("setAlwaysOnTop(false)"),
                    m_windows.setAlwaysOnTop(kMain, false));
            if (geometry) restoreMainGeometry(*geometry, QStringLiteral("restore"));
            request(QStringLiteral("setFocus"), m_windows.setFocus(kMain));
            done();
        });
}

void WindowManager::adjustCompactHeight() {
    if (!isCompact()) {
        m_compactReminderExpanded = false;
        return;
    }
    if (isBreak()) {
        // The break window is full-screen: a running height animation must not resize it. The
        // compact frame and its height come back with applyCompactWindowMode after the break.
        if (m_animation) {
            ++m_resizeGeneration;
            cancelTimer(m_animationTimer);
            m_animation.reset();
        }
        m_compactReminderExpanded = false;
        return;
    }
    const bool wanted = m_session.isReminderShowing && m_session.isReminderShowing();
    if (wanted == m_compactReminderExpanded) return;
    m_compactReminderExpanded = wanted;
    animateCompactHeight(wanted ? kCompactReminderHeight : kCompactHeight);
}

void WindowManager::animateCompactHeight(int target) {
    // A new request always replaces a running animation, also when the window already has the
    // wanted height (a reminder cleared before the growth got under way).
    const quint64 generation = ++m_resizeGeneration;
    cancelTimer(m_animationTimer);
    m_animation.reset();
    if (target == m_compactHeight) return;

    m_animation = Animation{generation, m_compactHeight, target, m_clock.nowMs(), m_compactHeight};
    animationStep();
    if (m_animation && m_animation->generation == generation) {
        m_animationTimer =
            m_scheduler.repeating(kHeightAnimationStepMs, [this]() { animationStep(); });
    }
}

void WindowManager::animationStep() {
    if (!m_animation) {
        cancelTimer(m_animationTimer);
        return;
    }
    Animation& animation = *m_animation;
    if (animation.generation != m_resizeGeneration) {
        // Something re-laid the compact window out since: stop where we are.
        cancelTimer(m_animationTimer);
        m_animation.reset();
        return;
    }
    const double progress =
        std::min(1.0, static_cast<double>(m_clock.nowMs() - animation.startedAt) /
                          static_cast<double>(kHeightAnimationMs));
    const double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(progress);
    const int height = roundToPixel(animation.start + (animation.target - animation.start) * eased);
    bool finished = progress >= 1.0;
    if (height != animation.lastHeight) {
        if (request(QStringLiteral("setSize(compact-reminder-animated)"),
                    m_windows.setSize(kMain, QSize(kCompactWidth, height)))) {
            animation.lastHeight = height;
            m_compactHeight = height;
        } else {
            finished = true;
        }
    }
    if (finished) {
        m_compactHeight = animation.target;
        cancelTimer(m_animationTimer);
        m_animation.reset();
    }
}

void WindowManager::keepCompactVisible() {
    if (!isCompact() || isBreak()) return;
    const auto monitors = query(QStringLiteral("monitors"), m_windows.monitors());
    const auto position = query(QStringLiteral("outerPosition"), m_windows.outerPosition(kMain));
    const auto size = query(QStringLiteral("outerSize"), m_windows.outerSize(kMain));
    const auto current = query(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMain));
    if (!monitors || !position || !size) return;

    const QRect window(*position, *size);
    for (const Monitor& monitor : *monitors) {
        if (window.intersects(monitor.rect())) return;
    }
    std::optional<Monitor> target;
    if (current && *current) {
        target = **current;
    } else if (!monitors->isEmpty()) {
        target = monitors->first();
    }
    if (!target) return;

    const int height = std::clamp(size->height(), kCompactHeight, kCompactReminderHeight);
    request(QStringLiteral("setSize(compact-visible)"),
            m_windows.setSize(kMain, QSize(kCompactWidth, height)));
    request(QStringLiteral("setPosition(compact-visible)"),
            m_windows.setPosition(kMain, compactPosition(*target)));
    m_compactHeight = height;
}

// ---- break state -----------------------------------------------------------------------------

void WindowManager::applyBreakWindowState() {
    request(QStringLiteral("show"), m_windows.show(kMain));
    request(QStringLiteral("setDecorations(false)"), m_windows.setDecorations(kMain, false));
    request(QStringLiteral("setResizable(false)"), m_windows.setResizable(kMain, false));
    request(QStringLiteral("setMinimizable(false)"), m_windows.setMinimizable(kMain, false));
    request(QStringLiteral("setMaximizable(false)"), m_windows.setMaximizable(kMain, false));
    request(QStringLiteral("setClosable(false)"), m_windows.setClosable(kMain, false));
    request(QStringLiteral("setAlwaysOnTop(true)"), m_windows.setAlwaysOnTop(kMain, true));
    request(QStringLiteral("setFullscreen(true)"), m_windows.setFullscreen(kMain, true));
    request(QStringLiteral("maximize"), m_windows.maximize(kMain));
    request(QStringLiteral("setFocus"), m_windows.setFocus(kMain));
}

void WindowManager::startBreakEnforcer() {
    stopBreakEnforcer();
    // The full window's place is kept before the break state takes the window over. A place
    // still kept from a break whose restore has not run yet is the right one to keep.
    if (!isCompact() && !m_breakGeometry) m_breakGeometry = readMainGeometry();
    m_enforcerTimer = m_scheduler.repeating(kEnforcerPeriodMs, [this]() {
        if (isBreak()) runEnforcerPass();
    });
    runEnforcerPass();
}

void WindowManager::stopBreakEnforcer() {
    cancelTimer(m_enforcerTimer);
}

bool WindowManager::enforcerPassWanted() const {
    return m_enforcerTimer != 0 && isBreak();
}

void WindowManager::runEnforcerPass() {
    if (m_enforcerBusy || !enforcerPassWanted()) return;
    m_enforcerBusy = true;
    struct ClearBusy {
        bool& busy;
        ~ClearBusy() { busy = false; }
    } clearBusy{m_enforcerBusy};
    // The break may end while a step runs (the user resumes, the application quits): check
    // again before each step so a finished break is not put back.
    if (!enforcerPassWanted()) return;
    applyBreakWindowState();
    if (!enforcerPassWanted()) return;
    syncBreakOverlays();
}

void WindowManager::exitBreakWindowState() {
    stopBreakEnforcer();
    runInOrder([this](std::function<void()> done) {
        waitForEnforcerPass(
            [this, done = std::move(done)]() mutable { restoreAfterBreak(std::move(done)); });
    });
}

void WindowManager::waitForEnforcerPass(std::function<void()> done) {
    if (!m_enforcerBusy) {
        done();
        return;
    }
    const qint64 startedAt = m_clock.nowMs();
    m_drainTimer = m_scheduler.repeating(kDrainPollMs, [this, startedAt, done]() {
        if (m_enforcerBusy && m_clock.nowMs() - startedAt < kDrainLimitMs) return;
        if (m_enforcerBusy) {
            qCDebug(lcWindow).noquote() << "break enforcer drain timed out; continuing break exit";
        }
        const std::function<void()> next = done;
        cancelTimer(m_drainTimer);
        next();
    });
}

void WindowManager::restoreAfterBreak(std::function<void()> done) {
    leaveFullscreenVerified(
        kMain, QStringLiteral("exitBreakWindowState"), [this, done = std::move(done)]() {
            request(QStringLiteral("setAlwaysOnTop(false)"),
                    m_windows.setAlwaysOnTop(kMain, false));
            request(QStringLiteral("setDecorations(true)"), m_windows.setDecorations(kMain, true));
            request(QStringLiteral("setResizable(false)"), m_windows.setResizable(kMain, false));
            request(QStringLiteral("setMinimizable(true)"), m_windows.setMinimizable(kMain, true));
            request(QStringLiteral("setMaximizable(false)"),
                    m_windows.setMaximizable(kMain, false));
            request(QStringLiteral("setClosable(true)"), m_windows.setClosable(kMain, true));
            request(QStringLiteral("unminimize"), m_windows.unminimize(kMain));
            request(QStringLiteral("unmaximize"), m_windows.unmaximize(kMain));
            // Leaving full-screen leaves the window wherever the desktop puts it (often the
            // monitor's corner, its title bar off the screen): the full window goes back to
            // where it was. The compact timer is laid out by its own step afterwards.
            const std::optional<WindowGeometry> geometry = std::move(m_breakGeometry);
            m_breakGeometry.reset();
            if (geometry && !isCompact()) {
                restoreMainGeometry(*geometry, QStringLiteral("break-restore"));
            }
            closeBreakOverlays();
            // The re-created native window has lost activation: give it back, so the keyboard
            // reaches the screen the user returns to.
            request(QStringLiteral("setFocus"), m_windows.setFocus(kMain));
            done();
        });
}

void WindowManager::syncBreakOverlays() {
    const auto monitors = query(QStringLiteral("monitors"), m_windows.monitors());
    const auto current = query(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMain));
    const QStringList labels = m_windows.labels();
    // Without the layout, or without knowing which monitor the break window is on, an overlay
    // could end up over the break window itself or replace good ones: try again next pass.
    if (!monitors || !current) return;

    QSet<QString> wanted;
    for (const Monitor& monitor : *monitors) {
        if (*current && monitor == **current) continue;
        const QString label = overlayLabel(monitor);
        if (wanted.contains(label)) continue;  // mirrored monitors share one overlay
        wanted.insert(label);

        bool exists = labels.contains(label);
        if (!exists) {
            m_preparedOverlays.remove(label);
            if (!m_pendingOverlays.contains(label)) createOverlay(label);
            exists = m_windows.exists(label);
        }
        if (!exists) continue;
        if (m_preparedOverlays.contains(label)) {
            request(label + QStringLiteral(".setAlwaysOnTop(true)"),
                    m_windows.setAlwaysOnTop(label, true));
            request(label + QStringLiteral(".show"), m_windows.show(label));
        } else {
            prepareOverlay(label, monitor);
            m_preparedOverlays.insert(label);
        }
    }

    for (const QString& label : labels) {
        if (!label.startsWith(kOverlayPrefix) || wanted.contains(label)) continue;
        m_preparedOverlays.remove(label);
        closeOverlay(label);
    }
}

void WindowManager::createOverlay(const QString& label) {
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

    m_pendingOverlays.insert(label);
    const Status created = m_windows.createWindow(def);
    m_pendingOverlays.remove(label);
    if (!created) {
        qCCritical(lcBreakOverlay).noquote()
            << QStringLiteral("failed to create ") + label << created.error;
    }
}

void WindowManager::prepareOverlay(const QString& label, const Monitor& monitor) {
    const QString dot = label + QLatin1Char('.');
    request(dot + QStringLiteral("setDecorations(false)"), m_windows.setDecorations(label, false));
    request(dot + QStringLiteral("setResizable(false)"), m_windows.setResizable(label, false));
    request(dot + QStringLiteral("setMinimizable(false)"), m_windows.setMinimizable(label, false));
    request(dot + QStringLiteral("setMaximizable(false)"), m_windows.setMaximizable(label, false));
    request(dot + QStringLiteral("setClosable(false)"), m_windows.setClosable(label, false));
    request(dot + QStringLiteral("setAlwaysOnTop(true)"), m_windows.setAlwaysOnTop(label, true));
    request(dot + QStringLiteral("setPosition"), m_windows.setPosition(label, monitor.position));
    request(dot + QStringLiteral("setSize"), m_windows.setSize(label, monitor.size));
    request(dot + QStringLiteral("show"), m_windows.show(label));
    request(dot + QStringLiteral("setFullscreen(true)"), m_windows.setFullscreen(label, true));
}

void WindowManager::closeOverlay(const QString& label) {
    const QString dot = label + QLatin1Char('.');
    request(dot + QStringLiteral("setClosable(true)"), m_windows.setClosable(label, true));
    request(dot + QStringLiteral("setFullscreen(false)"), m_windows.setFullscreen(label, false));
    request(dot + QStringLiteral("setAlwaysOnTop(false)"), m_windows.setAlwaysOnTop(label, false));
    request(dot + QStringLiteral("close"), m_windows.close(label));
}

void WindowManager::closeBreakOverlays() {
    for (const QString& label : m_windows.labels()) {
        if (!label.startsWith(kOverlayPrefix)) continue;
        m_preparedOverlays.remove(label);
        closeOverlay(label);
    }
    m_preparedOverlays.clear();
    m_pendingOverlays.clear();
}

// ---- main window -----------------------------------------------------------------------------

void WindowManager::startDragging() {
    request(QStringLiteral("startDragging"), m_windows.startDragging(kMain));
}

void WindowManager::prepareForExit() {
    request(QStringLiteral("setClosable(true)"), m_windows.setClosable(kMain, true));
    request(QStringLiteral("setFullscreen(false)"), m_windows.setFullscreen(kMain, false));
    request(QStringLiteral("setAlwaysOnTop(false)"), m_windows.setAlwaysOnTop(kMain, false));
}

}  // namespace quorvel::main_window
