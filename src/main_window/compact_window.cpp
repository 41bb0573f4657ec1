/*
 * Moves the main window between its full frame and a small always-on-top corner frame, and
 * animates the compact frame's height while a reminder is showing. enter() saves the full geometry
 * and asks applyLayout for the corner; leave() passes the saved geometry to restoreFullWindow.
 * Both queue their window requests through the runInOrder hook, so each waits for the previous
 * one. Every re-layout bumps m_resizeGeneration, and animationStep drops an animation whose
 * generation is stale. keepVisible pulls the compact window back onto a monitor when no monitor
 * overlaps it.
 */
#include "main_window/compact_window.h"

#include "main_window/window_geometry.h"
#include "main_window/window_requests.h"

#include <QEasingCurve>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

using host::Monitor;

CompactWindow::CompactWindow(host::WindowSystem& windows, host::Scheduler& scheduler,
                             const host::Clock& clock, Hooks hooks)
    : m_windows(windows), m_scheduler(scheduler), m_clock(clock), m_hooks(std::move(hooks)) {}

CompactWindow::~CompactWindow() { stopAnimation(); }

QPoint CompactWindow::positionOn(const Monitor& monitor) {
    // Top-right corner, kMargin from the right and top edges. A monitor narrower than kWidth +
    // kMargin clamps the inset to 0, putting the window at its left edge.
    const int inset = std::max(0, monitor.size.width() - kWidth - kMargin);
    return {monitor.position.x() + inset, monitor.position.y() + kMargin};
}

void CompactWindow::redrawInTurn() {
    // Queued behind pending layout work, so the redraw sees the window as that work leaves it.
    m_hooks.runInOrder([this](std::function<void()> done) {
        if (m_hooks.redraw) m_hooks.redraw();
        done();
    });
}

void CompactWindow::stopAnimation() {
    // A timer id of 0 means no timer is running.
    if (m_animationTimer) m_scheduler.cancel(m_animationTimer);
    m_animationTimer = 0;
    m_animation.reset();
}

void CompactWindow::enter() {
    // No compact layout is applied during a break.
    if (isBreak()) return;
    // The engine may raise its compact flag before asking (start of the day); the geometry kept
    // on entry tells whether this window has actually been made compact.
    if (isCompact() && m_savedGeometry) return;

    const WindowGeometry geometry = readMainGeometry(m_windows);
    // The geometry was read first, so the saved copy still records that the window was maximized.
    if (geometry.wasMaximized) {
        logRequest(QStringLiteral("unmaximize(compact-prep)"),
                   m_windows.unmaximize(kMainWindowLabel));
    }
    // The saved geometry also serves as proof that this window really entered compact mode.
    m_savedGeometry = geometry;

    if (m_hooks.setCompact) m_hooks.setCompact(true);
    // Compact mode starts at base height, not reminder height.
    m_reminderExpanded = false;
    applyLayout();
    redrawInTurn();
}

void CompactWindow::applyLayout() {
    m_hooks.runInOrder([this](std::function<void()> done) {
        // Asked for earlier (at the start of the day, after a break) and run only now: the
        // user's "Expand" since then, or a break, wins over this layout.
        if (!layoutWanted()) {
            done();
            return;
        }
        // The outer optional is empty when the query failed, the inner one when the window has no
        // monitor.
        const std::optional<std::optional<Monitor>> monitor =
            logQuery(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMainWindowLabel));
        if (!monitor || !*monitor) {
            // Without a monitor there is no corner to go to; the window keeps its frame.
            done();
            return;
        }
        const Monitor target = **monitor;
        m_hooks.leaveFullscreen(
            QStringLiteral("applyCompactWindowMode"), [this, target, done = std::move(done)]() {
                // Checked again because the user or a break may have changed things while
                // fullscreen was being left.
                if (!layoutWanted()) {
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
                logRequest(QStringLiteral("setSize(compact)"),
                           m_windows.setSize(kMainWindowLabel, QSize(kWidth, kHeight)));
                logRequest(QStringLiteral("setPosition(compact)"),
                           m_windows.setPosition(kMainWindowLabel, positionOn(target)));
                logRequest(QStringLiteral("setFocus"), m_windows.setFocus(kMainWindowLabel));
                // Any running height animation stops at its next step, and the height is back to
                // the base kHeight.
                ++m_resizeGeneration;
                m_height = kHeight;
                // Releases the runInOrder queue; every path through this block has to call done
                // exactly once.
                done();
            });
    });
}

void CompactWindow::leave() {
    if (!isCompact()) return;
    if (m_hooks.setCompact) m_hooks.setCompact(false);
    m_reminderExpanded = false;
    // Moved out and cleared, so a later enter() saves the geometry afresh.
    std::optional<WindowGeometry> geometry = std::move(m_savedGeometry);
    m_savedGeometry.reset();
    // Queued so the restore runs after any applyLayout still pending.
    m_hooks.runInOrder([this, geometry](std::function<void()> done) {
        restoreFullWindow(geometry, std::move(done));
    });
    redrawInTurn();
}

void CompactWindow::restoreFullWindow(std::optional<WindowGeometry> geometry,
                                      std::function<void()> done) {
    // Invalidates any running animation so its next step stops it before it can resize the full
    // window.
    ++m_resizeGeneration;
    m_height = kHeight;
    m_hooks.leaveFullscreen(
        QStringLiteral("restoreWindowAfterCompactMode"), [this, geometry, done = std::move(done)]() {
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
            // Without a saved geometry, e.g. after the engine raised its compact flag without
            // enter(), the frame returns but size and position stay as they are.
            if (geometry) restoreMainGeometry(m_windows, *geometry, QStringLiteral("restore"));
            logRequest(QStringLiteral("setFocus"), m_windows.setFocus(kMainWindowLabel));
            done();
        });
}

void CompactWindow::adjustHeight() {
    // When not compact, the expansion flag is only forgotten.
    if (!isCompact()) {
        m_reminderExpanded = false;
        return;
    }
    if (isBreak()) {
        // The break window is full-screen: a running height animation must not resize it. The
        // compact frame and its height come back with applyLayout after the break.
        if (m_animation) {
            ++m_resizeGeneration;
            stopAnimation();
        }
        m_reminderExpanded = false;
        return;
    }
    // Without the hook the reminder counts as not showing.
    const bool wanted = m_hooks.isReminderShowing && m_hooks.isReminderShowing();
    // Animates only on a change, e.g. the reminder appearing while the window is at base height.
    if (wanted == m_reminderExpanded) return;
    m_reminderExpanded = wanted;
    animateHeight(wanted ? kReminderHeight : kHeight);
}

void CompactWindow::animateHeight(int target) {
    // A new request always replaces a running animation, also when the window already has the
    // wanted height (a reminder cleared before the growth got under way).
    const quint64 generation = ++m_resizeGeneration;
    stopAnimation();
    // Already at the target height: the old animation is cancelled and no new one starts.
    if (target == m_height) return;

    m_animation = Animation{generation, m_height, target, m_clock.nowMs(), m_height};
    // The first step runs at once; the repeating timer is started only if that step left the
    // animation running.
    animationStep();
    if (m_animation && m_animation->generation == generation) {
        m_animationTimer =
            m_scheduler.repeating(kHeightAnimationStepMs, [this]() { animationStep(); });
    }
}

void CompactWindow::animationStep() {
    if (!m_animation) {
        stopAnimation();
        return;
    }
    Animation& animation = *m_animation;
    if (animation.generation != m_resizeGeneration) {
        // Something re-laid the compact window out since: stop where we are.
        stopAnimation();
        return;
    }
    // Elapsed share of kHeightAnimationMs, capped at 1. Halfway through, InOutCubic also gives
    // 0.5, so growing from 100 to 200 px sets 150 px.
    const double progress =
        std::min(1.0, static_cast<double>(m_clock.nowMs() - animation.startedAt) /
                          static_cast<double>(kHeightAnimationMs));
    const double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(progress);
    const int height = roundToPixel(animation.start + (animation.target - animation.start) * eased);
    bool finished = progress >= 1.0;
    // setSize is called only when the rounded height has moved.
    if (height != animation.lastHeight) {
        if (logRequest(QStringLiteral("setSize(compact-reminder-animated)"),
                       m_windows.setSize(kMainWindowLabel, QSize(kWidth, height)))) {
            animation.lastHeight = height;
            m_height = height;
        } else {
            // A refused resize ends the animation at once; m_height is still set to the target
            // below.
            finished = true;
        }
    }
    if (finished) {
        m_height = animation.target;
        stopAnimation();
    }
}

void CompactWindow::keepVisible() {
    if (!isCompact() || isBreak()) return;
    const auto monitors = logQuery(QStringLiteral("monitors"), m_windows.monitors());
    const auto position =
        logQuery(QStringLiteral("outerPosition"), m_windows.outerPosition(kMainWindowLabel));
    const auto size = logQuery(QStringLiteral("outerSize"), m_windows.outerSize(kMainWindowLabel));
    const auto current =
        logQuery(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMainWindowLabel));
    // Without the monitor list, position or size nothing is changed.
    if (!monitors || !position || !size) return;

    const QRect window(*position, *size);
    for (const Monitor& monitor : *monitors) {
        // Any overlap, even one pixel, counts as visible and leaves the window where it is.
        if (window.intersects(monitor.rect())) return;
    }
    std::optional<Monitor> target;
    // Prefers the window's own monitor, falling back to the first one listed.
    if (current && *current) {
        target = **current;
    } else if (!monitors->isEmpty()) {
        target = monitors->first();
    }
    if (!target) return;

    // The height is kept between base and reminder height; std::clamp needs kHeight not above
    // kReminderHeight.
    const int height = std::clamp(size->height(), kHeight, kReminderHeight);
    logRequest(QStringLiteral("setSize(compact-visible)"),
               m_windows.setSize(kMainWindowLabel, QSize(kWidth, height)));
    logRequest(QStringLiteral("setPosition(compact-visible)"),
               m_windows.setPosition(kMainWindowLabel, positionOn(*target)));
    // m_height follows the new size; m_reminderExpanded is left unchanged.
    m_height = height;
}

}  // namespace quorvel::main_window
