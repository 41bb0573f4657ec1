#pragma once

#include "host/window_system.h"
#include "model/preferences.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the session engine asks of the components around it. Each is an interface owned by the
// engine; the app wires the real components, tests wire recorders.
namespace quorvel::model {
struct BreakPlan;
}
namespace quorvel::guidance {
class MotivationPicker;
}

namespace quorvel::session {

class SessionEngine;

// The main window's screens.
class SessionView {
public:
    virtual ~SessionView() = default;
    // Redraws everything from the engine's state.
    virtual void render(const SessionEngine& engine) = 0;
    // Shows the quit confirmation; `done` receives true when the user confirms.
    virtual void askQuitConfirmation(std::function<void(bool)> done) = 0;
    // Closes an open quit confirmation as if the user had answered "No"; nothing when none is
    // open.
    virtual void declineQuitConfirmation() = 0;
    virtual void cancelHoldToQuit() = 0;
    virtual void setQuitEnabled(bool enabled) = 0;
};

// Window management of the main window and the windows it opens.
class SessionWindows {
public:
    virtual ~SessionWindows() = default;
    virtual void enterCompactMode() = 0;
    virtual void applyCompactWindowMode() = 0;
    // After every redraw: grows or shrinks the compact window for the reminder text.
    virtual void adjustCompactHeight() = 0;
    virtual void keepCompactVisible() = 0;
    // The break is due in a few seconds: whatever its windows need that is slow to make can be
    // made now. Called on each of the last seconds of the sitting interval.
    virtual void prepareBreak() {}
    virtual void startBreakEnforcer() = 0;
    virtual void stopBreakEnforcer() = 0;
    virtual bool isBreakEnforcerRunning() const = 0;
    virtual void applyBreakWindowState() = 0;
    virtual void exitBreakWindowState() = 0;
    virtual void closeBreakOverlays() = 0;
    virtual void prepareForExit() = 0;
    virtual void closeSettingsWindow() = 0;
};

// The routine player of the break screen.
class RoutinePlayerPort {
public:
    virtual ~RoutinePlayerPort() = default;
    virtual void clearRoutineSelection() = 0;
    virtual void resetRoutineProgress() = 0;
    virtual void applyBreakPlan(const model::BreakPlan& plan) = 0;
    virtual void applyPreferredRoutine(const std::string& preferredBreakRoutine) = 0;
    virtual void stopStepTimer() = 0;
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;
};

// Spoken guidance.
class VoiceGuidancePort {
public:
    virtual ~VoiceGuidancePort() = default;
    virtual void stop() = 0;
    // Reads the break introduction aloud, interrupting other speech; true when it started.
    virtual bool readBreakIntro() = 0;
};

// The first-run setup wizard.
class OnboardingPort {
public:
    virtual ~OnboardingPort() = default;
    virtual bool isOpen() const = 0;
    virtual void open(bool replay) = 0;
    virtual void refreshStatus() = 0;
};

// Whether the user is at the computer: idle input, a locked screen or a sleeping machine, as
// the desktop reports them. Without it the engine behaves as if the user never left.
class AwayPort {
public:
    enum class AtIntervalEnd {
        StartBreak,     // the break begins as usual
        HoldBreak,      // nobody would see it (locked, asleep, or away a break's length
                        // already): the screen stays dark until the user is back
        FreshInterval,  // the time away was the break: a new sitting interval begins now
    };
    virtual ~AwayPort() = default;
    // The sitting interval has just run out.
    virtual AtIntervalEnd atIntervalEnd(std::int64_t breakLengthMs) = 0;
    // A reminder is due: true when the user is away and it should make no sound.
    virtual bool reminderMuted() = 0;
};

// Whether the user is busy with something a break would cut into: presenting, a call,
// do-not-disturb. Without it no break ever waits for that.
class BusyPort {
public:
    struct Wait {
        QString reasonText;     // "Break waiting: you are presenting." and the others
        bool playTone = false;  // one soft tone tells that the break waits
    };
    virtual ~BusyPort() = default;
    // The break is due in a few seconds: what tells whether the user is busy may be read from now.
    virtual void breakNear() = 0;
    // The interval ran out at `dueMs`: why the break should wait now, or nothing.
    virtual std::optional<Wait> atIntervalEnd(std::int64_t dueMs) = 0;
    // No break waits any more (it began, or a new interval did): nothing is read until the next.
    virtual void waitOver() = 0;
};

// Reminder tones.
class TonePort {
public:
    virtual ~TonePort() = default;
    // The reminder tone for the current preferences (nothing at volume 0).
    virtual void playReminder(const model::Preferences& preferences) = 0;
    // The settings window's preview: the payload's sound, volume and custom clip over the
    // current preferences.
    virtual void preview(const model::Preferences& preferences, const model::Json& payload) = 0;
    virtual void releaseAudio() = 0;
};

// Everything the engine reaches; any of them may be null.
struct SessionPorts {
    SessionView* view = nullptr;
    SessionWindows* windows = nullptr;
    RoutinePlayerPort* routines = nullptr;
    VoiceGuidancePort* voice = nullptr;
    OnboardingPort* onboarding = nullptr;
    TonePort* tones = nullptr;
    AwayPort* away = nullptr;
    BusyPort* busy = nullptr;
    guidance::MotivationPicker* motivation = nullptr;
    // Ends the process when the exit command cannot be delivered.
    std::function<void()> endProcess;
};

}  // namespace quorvel::session
