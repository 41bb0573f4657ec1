#pragma once

#include "host/clock.h"
#include "host/window_system.h"
#include "main_window/window_geometry.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

namespace quorvel::main_window {

// The main window as the compact timer: entering keeps the full window's place, size and
// maximised state and shrinks it to a 280 × 112 frameless, always-on-top timer in the top-right
// corner of its monitor; leaving puts all of that back. While compact, the height follows the
// reminder text, and a window that lies off every monitor is brought back to a corner.
//
// The window manager owns the order of the main window's flows and the way out of full-screen;
// this class reaches them, and the session's state, through its hooks.
class CompactWindow {
public:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 112;
    static constexpr int kReminderHeight = 152;
    static constexpr int kMargin = 12;
    static constexpr qint64 kHeightAnimationMs = 180;
    static constexpr qint64 kHeightAnimationStepMs = 16;

    // A step of a main-window flow; it calls `done` exactly once, now or later.
    using FlowStep = std::function<void(std::function<void()> done)>;
    struct Hooks {
        std::function<bool()> isBreak;
        std::function<bool()> isCompact;
        std::function<void(bool)> setCompact;
        // An upcoming-break reminder text is showing.
        std::function<bool()> isReminderShowing;
        std::function<void()> redraw;
        // Runs `step` once the flows asked for before it have finished.
        std::function<void(FlowStep step)> runInOrder;
        // Takes the main window out of full-screen and calls `done` once it has left (or the
        // wait gave up); requests are logged under `context`.
        std::function<void(const QString& context, std::function<void()> done)> leaveFullscreen;
    };

    CompactWindow(host::WindowSystem& windows, host::Scheduler& scheduler,
                  const host::Clock& clock, Hooks hooks);
    ~CompactWindow();
    CompactWindow(const CompactWindow&) = delete;
    CompactWindow& operator=(const CompactWindow&) = delete;

    // Top-right corner of the monitor's full area, 12 pixels in from both edges.
    static QPoint positionOn(const host::Monitor& monitor);

    // Entering (while sitting, once) and leaving; both redraw the main window afterwards.
    void enter();
    void leave();
    // Lays the compact timer out in its corner, in turn with the other flows; skipped when the
    // user expanded the window or a break took it over in the meantime.
    void applyLayout();
    // After every redraw: grows the timer to 152 pixels while a reminder shows and back to 112
    // when it is gone. During a break the full-screen window is left alone.
    void adjustHeight();
    // Eases the height to `target` over 180 ms. Any newer request or compact layout stops a
    // running animation where it is; height() follows every frame.
    void animateHeight(int target);
    // Brings a compact window that lies entirely off every monitor back to a corner.
    void keepVisible();

    int height() const { return m_height; }
    bool isReminderExpanded() const { return m_reminderExpanded; }
    bool hasSavedGeometry() const { return m_savedGeometry.has_value(); }

private:
    // A running height animation.
    struct Animation {
        quint64 generation = 0;
        int start = 0;
        int target = 0;
        qint64 startedAt = 0;
        int lastHeight = 0;
    };

    bool isBreak() const { return m_hooks.isBreak && m_hooks.isBreak(); }
    bool isCompact() const { return m_hooks.isCompact && m_hooks.isCompact(); }
    // Compact mode is on and no break holds the window.
    bool layoutWanted() const { return isCompact() && !isBreak(); }
    void redrawInTurn();
    void restoreFullWindow(std::optional<WindowGeometry> geometry, std::function<void()> done);
    void animationStep();
    void stopAnimation();

    host::WindowSystem& m_windows;
    host::Scheduler& m_scheduler;
    const host::Clock& m_clock;
    Hooks m_hooks;

    std::optional<WindowGeometry> m_savedGeometry;
    int m_height = kHeight;
    quint64 m_resizeGeneration = 0;
    bool m_reminderExpanded = false;
    std::optional<Animation> m_animation;
    host::TimerId m_animationTimer = 0;
};

}  // namespace quorvel::main_window
