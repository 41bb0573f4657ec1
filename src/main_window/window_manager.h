#pragma once

#include "host/clock.h"
#include "host/event_bus.h"
#include "host/window_system.h"
#include "main_window/auxiliary_windows.h"
#include "main_window/break_overlays.h"
#include "main_window/compact_window.h"
#include "main_window/session_access.h"
#include "main_window/session_names.h"
#include "session/session_ports.h"

#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

// Window management of the main window: the compact timer (CompactWindow), the full-screen break state and the
// enforcer that keeps it, one overlay on every other monitor during a break (BreakOverlays), the
// settings, statistics and information windows (AuxiliaryWindows), dragging, and the
// preparation for exit.
//
// Every single window request is best effort: a failure is logged as
// "[window] <operation> failed <error>" and the flow goes on with the next request.
namespace quorvel::main_window {

class WindowManager final : public SessionWindows {
public:
    static constexpr int kCompactWidth = CompactWindow::kWidth;
    static constexpr int kCompactHeight = CompactWindow::kHeight;
    static constexpr int kCompactReminderHeight = CompactWindow::kReminderHeight;
    static constexpr int kCompactMargin = CompactWindow::kMargin;
    static constexpr qint64 kHeightAnimationMs = CompactWindow::kHeightAnimationMs;
    static constexpr qint64 kHeightAnimationStepMs = CompactWindow::kHeightAnimationStepMs;
    static constexpr qint64 kEnforcerPeriodMs = 1000;
    static constexpr qint64 kDrainPollMs = 25;
    static constexpr qint64 kDrainLimitMs = 1500;
    static constexpr qint64 kFullscreenPollMs = 20;
    static constexpr qint64 kFullscreenLimitMs = 600;
    // Overlays made ahead of a break that has not begun this long after the last request to
    // prepare it are closed.
    static constexpr qint64 kReleaseAheadMs = 15'000;

    WindowManager(host::WindowSystem& windows, host::Scheduler& scheduler, const host::Clock& clock,
                  host::EventBus* bus);
    ~WindowManager() override;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    void setSession(SessionAccess session) { m_session = std::move(session); }

    // "break-overlay-" + x + "_" + y + "_" + width + "x" + height of the monitor.
    static QString overlayLabel(const host::Monitor& monitor);
    // Top-right corner of the monitor's full area, 12 pixels in from both edges.
    static QPoint compactPosition(const host::Monitor& monitor);

    // Compact mode (see CompactWindow).
    void enterCompactMode() override;
    void leaveCompactMode();
    void applyCompactWindowMode() override;
    void adjustCompactHeight() override;
    void animateCompactHeight(int target);
    void keepCompactVisible() override;

    // Break state. The enforcer applies the break window state and syncs the overlays at once
    // and then every second while the session is in a break. Leaving the break waits for a
    // running pass, restores the main window's frame (and the full window's place, size and
    // maximised state from before the break) and closes the overlays; a compact layout asked
    // for afterwards runs once that has finished.
    // Creates the overlays of the other monitors, hidden, for the coming break; closes them
    // again when no break has begun kReleaseAheadMs after the last call.
    void prepareBreak() override;
    void startBreakEnforcer() override;
    void stopBreakEnforcer() override;
    bool isBreakEnforcerRunning() const override { return m_enforcerTimer != 0; }
    void applyBreakWindowState() override;
    void exitBreakWindowState() override;
    void syncBreakOverlays();
    void closeBreakOverlays() override;

    // Auxiliary windows, sized from the main window's monitor. An open settings window is only
    // focused; open statistics and information windows are resized and focused. Statistics get
    // the preferences and statistics, information the preferences and the section.
    void openSettingsWindow();
    void closeSettingsWindow() override;
    void openStatsWindow();
    // `section`: "about", "privacy", "data", "terms" or "contact".
    void openLegalWindow(const QString& section);

    // Moves the main window with the pointer.
    void startDragging();
    void prepareForExit() override;

    // State, for the view and tests.
    int compactHeight() const { return m_compact.height(); }
    bool isCompactReminderExpanded() const { return m_compact.isReminderExpanded(); }
    bool hasCompactGeometry() const { return m_compact.hasSavedGeometry(); }
    const QSet<QString>& pendingOverlayLabels() const { return m_overlays.pendingLabels(); }
    const QSet<QString>& preparedOverlayLabels() const { return m_overlays.preparedLabels(); }

private:
    using FlowStep = CompactWindow::FlowStep;

    bool isBreak() const;
    bool isCompact() const;
    void setCompact(bool on);
    void redraw();

    // Flows that may wait (for the window to leave full-screen, for an enforcer pass) run one
    // after another, so a later request never overtakes an earlier one half-way.
    void runInOrder(FlowStep step);
    void runNextFlow();

    void leaveFullscreenVerified(const QString& label, const QString& context,
                                 std::function<void()> done);
    void pollFullscreen(const QString& label, const QString& context, qint64 startedAt,
                        std::function<void()> done);
    void waitForEnforcerPass(std::function<void()> done);
    void restoreAfterBreak(std::function<void()> done);
    void runEnforcerPass();
    bool enforcerPassWanted() const;

    void cancelTimer(host::TimerId& id);

    host::WindowSystem& m_windows;
    host::Scheduler& m_scheduler;
    const host::Clock& m_clock;
    SessionAccess m_session;
    AuxiliaryWindows m_auxiliary;
    bool m_fallbackCompact = false;

    CompactWindow m_compact;

    // Break state.
    // The full window before the break, put back when the break ends; none for a break taken
    // from the compact timer, which is laid out afresh afterwards.
    std::optional<WindowGeometry> m_breakGeometry;
    host::TimerId m_enforcerTimer = 0;
    host::TimerId m_releaseAheadTimer = 0;
    bool m_enforcerBusy = false;
    host::TimerId m_drainTimer = 0;
    host::TimerId m_fullscreenTimer = 0;
    BreakOverlays m_overlays;

    std::deque<FlowStep> m_flows;
    bool m_flowRunning = false;
};

}  // namespace quorvel::main_window
