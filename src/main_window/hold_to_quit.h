#pragma once

#include "host/clock.h"

#include <QString>
#include <functional>

namespace quorvel::main_window {

// The two-second hold on "Quit", without widgets: it counts the hold down in tenths of a second,
// reports the label to show, and asks to quit once the hold is complete. A keyboard hold ends
// only at a release that no press of the key follows at once: key repeat sends release-press
// pairs that the platform does not always mark as repeats.
class HoldToQuit {
public:
    static constexpr qint64 kHoldMs = 2000;
    static constexpr qint64 kRefreshMs = 100;
    static constexpr qint64 kReleaseGraceMs = 100;

    struct Hooks {
        // The button's text while holding ("Hold to quit 1.9s") and after ("Quit").
        std::function<void(const QString& text)> showText;
        // The button's holding look on or off.
        std::function<void(bool holding)> setHolding;
        // The hold is complete: ask to quit, naming where the hold came from.
        std::function<void(const QString& source)> completed;
    };

    HoldToQuit(host::Scheduler& scheduler, const host::Clock& clock, Hooks hooks);
    ~HoldToQuit();
    HoldToQuit(const HoldToQuit&) = delete;
    HoldToQuit& operator=(const HoldToQuit&) = delete;

    bool isHolding() const { return m_startedAtMs >= 0; }
    const QString& source() const { return m_source; }

    // Starts a hold unless one runs.
    void start(const QString& source);
    // Ends a running hold without asking anything; the button shows "Quit" again.
    void cancel();
    // The activation key went up: the hold ends unless the key goes down again within the grace.
    void keyReleased();
    // The activation key went down (a repeat or a new press): a pending release is forgotten.
    void keyPressed();

    // "Hold to quit 1.5s" for the time left.
    static QString holdingText(qint64 remainingMs);
    static QString restingText() { return QStringLiteral("Quit"); }

private:
    void refresh();
    void complete();
    void stopTimer(host::TimerId& id);

    host::Scheduler& m_scheduler;
    const host::Clock& m_clock;
    Hooks m_hooks;
    qint64 m_startedAtMs = -1;
    QString m_source;
    host::TimerId m_refreshTimer = 0;
    host::TimerId m_doneTimer = 0;
    host::TimerId m_releaseTimer = 0;
};

}  // namespace quorvel::main_window
