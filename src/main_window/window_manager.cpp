#include "main_window/window_manager.h"

#include "main_window/window_requests.h"

#include "host/logging.h"
#include "main_window/main_window_logging.h"

#include <QEasingCurve>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

using host::Monitor;
using host::Status;

namespace {

// To the nearest whole pixel, halves upward.
int roundToPixel(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

}  // namespace

WindowManager::WindowManager(host::WindowSystem& windows, host::Scheduler& scheduler,
                             const host::Clock& clock, host::EventBus* bus)
    : m_windows(windows),
      m_scheduler(scheduler),
      m_clock(clock),
      m_auxiliary(windows, bus, m_session),
      m_overlays(windows) {}

WindowManager::~WindowManager() {
    cancelTimer(m_animationTimer);
    cancelTimer(m_enforcerTimer);
    cancelTimer(m_drainTimer);
    cancelTimer(m_fullscreenTimer);
}

QString WindowManager::overlayLabel(const Monitor& monitor) {
    return BreakOverlays::labelOf(monitor);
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
    logRequest(context + QStringLiteral(".setFullscreen(false)"),
               m_windows.setFullscreen(label, false));
    pollFullscreen(label, context, m_clock.nowMs(), std::move(done));
}

void WindowManager::pollFullscreen(const QString& label, const QString& context, qint64 startedAt,
                                   std::function<void()> done) {
    if (m_clock.nowMs() - startedAt >= kFullscreenLimitMs) {
        // The window system did not confirm in time: ask once more and go on.
        logRequest(context + QStringLiteral(".setFullscreen(false-retry)"),
                   m_windows.setFullscreen(label, false));
        done();
        return;
    }
    const std::optional<bool> fullscreen =
        logQuery(context + QStringLiteral(".isFullscreen"), m_windows.isFullscreen(label));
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
        logRequest(QStringLiteral("unmaximize(compact-prep)"),
                   m_windows.unmaximize(kMainWindowLabel));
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
        logQuery(QStringLiteral("isMaximized"), m_windows.isMaximized(kMainWindowLabel));
    geometry.position =
        logQuery(QStringLiteral("outerPosition"), m_windows.outerPosition(kMainWindowLabel));
    // Sizes are set as content sizes, so the content size is what is kept: keeping the outer
    // size would grow the window by its frame on every return.
    geometry.size = logQuery(QStringLiteral("innerSize"), m_windows.innerSize(kMainWindowLabel));
    geometry.wasMaximized = maximized.value_or(false);
    return geometry;
}

void WindowManager::restoreMainGeometry(const WindowGeometry& geometry, const QString& context) {
    const QString suffix = QLatin1Char('(') + context + QLatin1Char(')');
    if (geometry.wasMaximized) {
        logRequest(QStringLiteral("maximize") + suffix, m_windows.maximize(kMainWindowLabel));
        return;
    }
    if (geometry.size) {
        logRequest(QStringLiteral("setSize") + suffix,
                   m_windows.setSize(kMainWindowLabel, *geometry.size));
    }
    if (geometry.position) {
        logRequest(QStringLiteral("setPosition") + suffix,
                   m_windows.setPosition(kMainWindowLabel, *geometry.position));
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
            logQuery(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMainWindowLabel));
        if (!monitor || !*monitor) {
            // Without a monitor there is no corner to go to; the window keeps its frame.
            done();
            return;
        }
        const Monitor target = **monitor;
        leaveFullscreenVerified(
            kMainWindowLabel, QStringLiteral("applyCompactWindowMode"),
            [this, target, done = std::move(done)]() {
                if (!compactLayoutWanted()) {
                    done();
                    return;
                }
                logRequest(QStringLiteral("unmaximize"), m_windows.unmaximize(kMainWindowLabel));
                logRequest(QStringLiteral("unminimize"), m_windows.unminimize(kMainWindowLabel));
                logRequest(QStringLiteral("setDecorations(false)"),
                           m_windows.setDecorations(kMainWindowLabel, false));
                logRequest(QStringLiteral("setResizable(false)"),
                           m_windows.setResizable(kMainWindowLabel, false));
                logRequest(QStringLiteral("setAlwaysOnTop(true)"),
                           m_windows.setAlwaysOnTop(kMainWindowLabel, true));
                logRequest(
                    QStringLiteral("setSize(compact)"),
                    m_windows.setSize(kMainWindowLabel, QSize(kCompactWidth, kCompactHeight)));
                logRequest(QStringLiteral("setPosition(compact)"),
                           m_windows.setPosition(kMainWindowLabel, compactPosition(target)));
                logRequest(QStringLiteral("setFocus"), m_windows.setFocus(kMainWindowLabel));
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
    leaveFullscreenVerified(kMainWindowLabel, QStringLiteral("restoreWindowAfterCompactMode"),
                            [this, geometry, done = std::move(done)]() {
                                logRequest(QStringLiteral("unmaximize(restore-prep)"),
                                           m_windows.unmaximize(kMainWindowLabel));
                                logRequest(QStringLiteral("unminimize(restore-prep)"),
                                           m_windows.unminimize(kMainWindowLabel));
                                logRequest(QStringLiteral("setDecorations(true)"),
                                           m_windows.setDecorations(kMainWindowLabel, true));
                                logRequest(QStringLiteral("setResizable(false)"),
                                           m_windows.setResizable(kMainWindowLabel, false));
                                logRequest(QStringLiteral("setMaximizable(false)"),
                                           m_windows.setMaximizable(kMainWindowLabel, false));
                                logRequest(QStringLiteral("setAlwaysOnTop(false)"),
                                           m_windows.setAlwaysOnTop(kMainWindowLabel, false));
                                if (geometry)
                                    restoreMainGeometry(*geometry, QStringLiteral("restore"));
                                logRequest(QStringLiteral("setFocus"),
                                           m_windows.setFocus(kMainWindowLabel));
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
        if (logRequest(QStringLiteral("setSize(compact-reminder-animated)"),
                       m_windows.setSize(kMainWindowLabel, QSize(kCompactWidth, height)))) {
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
    const auto monitors = logQuery(QStringLiteral("monitors"), m_windows.monitors());
    const auto position =
        logQuery(QStringLiteral("outerPosition"), m_windows.outerPosition(kMainWindowLabel));
    const auto size = logQuery(QStringLiteral("outerSize"), m_windows.outerSize(kMainWindowLabel));
    const auto current =
        logQuery(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMainWindowLabel));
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
    logRequest(QStringLiteral("setSize(compact-visible)"),
               m_windows.setSize(kMainWindowLabel, QSize(kCompactWidth, height)));
    logRequest(QStringLiteral("setPosition(compact-visible)"),
               m_windows.setPosition(kMainWindowLabel, compactPosition(*target)));
    m_compactHeight = height;
}

// ---- break state -----------------------------------------------------------------------------

void WindowManager::applyBreakWindowState() {
    logRequest(QStringLiteral("show"), m_windows.show(kMainWindowLabel));
    logRequest(QStringLiteral("setDecorations(false)"),
               m_windows.setDecorations(kMainWindowLabel, false));
    logRequest(QStringLiteral("setResizable(false)"),
               m_windows.setResizable(kMainWindowLabel, false));
    logRequest(QStringLiteral("setMinimizable(false)"),
               m_windows.setMinimizable(kMainWindowLabel, false));
    logRequest(QStringLiteral("setMaximizable(false)"),
               m_windows.setMaximizable(kMainWindowLabel, false));
    logRequest(QStringLiteral("setClosable(false)"),
               m_windows.setClosable(kMainWindowLabel, false));
    logRequest(QStringLiteral("setAlwaysOnTop(true)"),
               m_windows.setAlwaysOnTop(kMainWindowLabel, true));
    logRequest(QStringLiteral("setFullscreen(true)"),
               m_windows.setFullscreen(kMainWindowLabel, true));
    logRequest(QStringLiteral("maximize"), m_windows.maximize(kMainWindowLabel));
    logRequest(QStringLiteral("setFocus"), m_windows.setFocus(kMainWindowLabel));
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
        kMainWindowLabel, QStringLiteral("exitBreakWindowState"), [this, done = std::move(done)]() {
            logRequest(QStringLiteral("setAlwaysOnTop(false)"),
                       m_windows.setAlwaysOnTop(kMainWindowLabel, false));
            logRequest(QStringLiteral("setDecorations(true)"),
                       m_windows.setDecorations(kMainWindowLabel, true));
            logRequest(QStringLiteral("setResizable(false)"),
                       m_windows.setResizable(kMainWindowLabel, false));
            logRequest(QStringLiteral("setMinimizable(true)"),
                       m_windows.setMinimizable(kMainWindowLabel, true));
            logRequest(QStringLiteral("setMaximizable(false)"),
                       m_windows.setMaximizable(kMainWindowLabel, false));
            logRequest(QStringLiteral("setClosable(true)"),
                       m_windows.setClosable(kMainWindowLabel, true));
            logRequest(QStringLiteral("unminimize"), m_windows.unminimize(kMainWindowLabel));
            logRequest(QStringLiteral("unmaximize"), m_windows.unmaximize(kMainWindowLabel));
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
            logRequest(QStringLiteral("setFocus"), m_windows.setFocus(kMainWindowLabel));
            done();
        });
}

void WindowManager::syncBreakOverlays() {
    m_overlays.sync();
}

void WindowManager::closeBreakOverlays() {
    m_overlays.closeAll();
}

// ---- auxiliary windows -----------------------------------------------------------------------

void WindowManager::openSettingsWindow() {
    m_auxiliary.openSettingsWindow();
}

void WindowManager::closeSettingsWindow() {
    m_auxiliary.closeSettingsWindow();
}

void WindowManager::openStatsWindow() {
    m_auxiliary.openStatsWindow();
}

void WindowManager::openLegalWindow(const QString& section) {
    m_auxiliary.openLegalWindow(section);
}

// ---- main window -----------------------------------------------------------------------------

void WindowManager::startDragging() {
    logRequest(QStringLiteral("startDragging"), m_windows.startDragging(kMainWindowLabel));
}

void WindowManager::prepareForExit() {
    logRequest(QStringLiteral("setClosable(true)"), m_windows.setClosable(kMainWindowLabel, true));
    logRequest(QStringLiteral("setFullscreen(false)"),
               m_windows.setFullscreen(kMainWindowLabel, false));
    logRequest(QStringLiteral("setAlwaysOnTop(false)"),
               m_windows.setAlwaysOnTop(kMainWindowLabel, false));
}

}  // namespace quorvel::main_window
