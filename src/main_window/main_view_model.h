#pragma once

#include "main_window/session_names.h"
#include "model/preferences.h"

#include <QString>
#include <cstdint>

namespace quorvel::main_window {

// Everything one redraw of the main window reads.
struct MainViewModel {
    Phase state = Phase::Sitting;
    std::int64_t remainingSeconds = 0;
    // Length of the running break; drives the break progress strip only.
    std::int64_t breakDurationSeconds = 0;
    // Without the custom sound's data (SessionEngine::shownPreferences).
    model::Preferences preferences{};
    bool hasStartedDay = false;
    bool isCompactMode = false;
    bool statsEnabled = true;
    bool manualBreakStartAvailable = false;
    std::int64_t enforcedBreakRemainingSeconds = 0;
    QString sessionWarningMessage;
    QString upcomingBreakReminderMessage;
    QString breakMotivationMessage;
    QString breakMotivationAttribution;
    bool strictRoutineGateRequired = false;
    bool routineAttested = false;
    bool isQuitting = false;

    bool operator==(const MainViewModel&) const = default;

    // The engine's state as the view shows it. The routine gate is not the engine's to know:
    // it stays "not required" unless a decorator fills it in (MainWindow::setViewModelDecorator).
    static MainViewModel fromEngine(const SessionEngine& engine);
};

// "MM:SS" of max(0, seconds): minutes not capped, both parts at least two digits.
QString formatMinutesSeconds(std::int64_t seconds);

// The label of the start button before the day starts: "Start day (55 minutes)",
// "Start day (1 minute)", "Start day (0.1 minutes)".
QString startDayLabel(double sittingIntervalMinutes);

// Where the break content starts below the top of the break screen: centred in `screenHeight`
// when the content (`contentHeight`, margins included) fits, at the top when it does not.
int breakContentTop(int screenHeight, int contentHeight);

}  // namespace quorvel::main_window
