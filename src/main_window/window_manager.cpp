#include "main_window/window_manager.h"

#include "main_window/window_requests.h"

#include "host/logging.h"
#include "main_window/main_window_logging.h"


namespace quorvel::main_window {

using host::Monitor;
using host::Status;

WindowManager::WindowManager(host::WindowSystem& windows, host::Scheduler& scheduler,
                             const host::Clock& clock, host::EventBus* bus)
    : m_windows(windows),
      m_scheduler(scheduler),
      m_clock(clock),
      m_auxiliary(windows, bus, m_session),
      m_compact(windows, scheduler, clock,
                {.isBreak = [this]() { return isBreak(); },
                 .isCompact = [this]() { return isCompact(); },
                 .setCompact = [this](bool on) { setCompact(on); },
                 .isReminderShowing =
                     [this]() { return m_session.isReminderShowing && m_session.isReminderShowing(); },
                 .redraw = [this]() { redraw(); },
                 .runInOrder = [this](FlowStep step) { runInOrder(std::move(step)); },
                 .leaveFullscreen =
                     [this](const QString& context, std::function<void()> done) {
                         leaveFullscreenVerified(kMainWindowLabel, context, std::move(done));
                     }}),
      m_overlays(windows) {}

WindowManager::~WindowManager() {
    cancelTimer(m_enforcerTimer);
    cancelTimer(m_drainTimer);
    cancelTimer(m_fullscreenTimer);
    cancelTimer(m_releaseAheadTimer);
}

QString WindowManager::overlayLabel(const Monitor& monitor) {
    return BreakOverlays::labelOf(monitor);
}

QPoint WindowManager::compactPosition(const Monitor& monitor) {
    return CompactWindow::positionOn(monitor);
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

void WindowManager::enterCompactMode() { m_compact.enter(); }
void WindowManager::leaveCompactMode() { m_compact.leave(); }
void WindowManager::applyCompactWindowMode() { m_compact.applyLayout(); }
void WindowManager::adjustCompactHeight() { m_compact.adjustHeight(); }
void WindowManager::animateCompactHeight(int target) { m_compact.animateHeight(target); }
void WindowManager::keepCompactVisible() { m_compact.keepVisible(); }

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

void WindowManager::prepareBreak() {
    if (isBreak()) return;
    m_overlays.createAhead();
    // Asked again every second until the break; when no break follows (the countdown started
    // afresh, the day was stopped, the break is held) the overlays made for it go again.
    cancelTimer(m_releaseAheadTimer);
    m_releaseAheadTimer = m_scheduler.singleShot(kReleaseAheadMs, [this]() {
        m_releaseAheadTimer = 0;
        if (!isBreak()) m_overlays.closeAll();
    });
}

void WindowManager::startBreakEnforcer() {
    stopBreakEnforcer();
    cancelTimer(m_releaseAheadTimer);
    // The full window's place is kept before the break state takes the window over. A place
    // still kept from a break whose restore has not run yet is the right one to keep.
    if (!isCompact() && !m_breakGeometry) m_breakGeometry = readMainGeometry(m_windows);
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
    // The overlays first: shown right after the main window was asked to fill its screen, each
    // waited for the window manager to be done with that, up to a tenth of a second.
    syncBreakOverlays();
    if (!enforcerPassWanted()) return;
    applyBreakWindowState();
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
                restoreMainGeometry(m_windows, *geometry, QStringLiteral("break-restore"));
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
    // Overlays made for a break that will not come now.
    if (m_releaseAheadTimer != 0) {
        cancelTimer(m_releaseAheadTimer);
        if (!isBreak()) m_overlays.closeAll();
    }
    logRequest(QStringLiteral("setClosable(true)"), m_windows.setClosable(kMainWindowLabel, true));
    logRequest(QStringLiteral("setFullscreen(false)"),
               m_windows.setFullscreen(kMainWindowLabel, false));
    logRequest(QStringLiteral("setAlwaysOnTop(false)"),
               m_windows.setAlwaysOnTop(kMainWindowLabel, false));
}

}  // namespace quorvel::main_window
