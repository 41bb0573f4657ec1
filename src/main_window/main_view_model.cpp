/*
 * Copies the engine's state into the flat value the main window redraws from, and formats the
 * countdown, the start button's label and the break content's top offset. Each engine query is
 * read once per model, so the window can compare whole models field by field.
 */
#include "main_window/main_view_model.h"

#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

MainViewModel MainViewModel::fromEngine(const SessionEngine& engine) {
    MainViewModel model;
    model.state = engine.phase();
    model.remainingSeconds = engine.remainingSeconds();
    model.breakDurationSeconds = engine.breakDurationSeconds();
    model.preferences = engine.shownPreferences();
    model.hasStartedDay = engine.hasStartedDay();
    model.isCompactMode = engine.isCompactMode();
    // Not taken from the engine: every model built here has stats on.
    model.statsEnabled = true;
    model.manualBreakStartAvailable = engine.isManualBreakAvailable();
    model.enforcedBreakRemainingSeconds = engine.enforcedBreakRemainingSeconds();
    model.sessionWarningMessage = engine.sessionWarningText();
    model.upcomingBreakReminderMessage = engine.upcomingBreakReminderMessage();
    model.breakMotivationMessage = engine.motivationMessage();
    model.breakMotivationAttribution = engine.motivationAttribution();
    model.isQuitting = engine.isQuitting();
    return model;
}

QString formatMinutesSeconds(std::int64_t seconds) {
    // Negative input shows as 00:00, and 3725 gives "62:05".
    const std::int64_t s = std::max<std::int64_t>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(static_cast<qlonglong>(s / 60), 2, 10, QLatin1Char('0'))
        .arg(static_cast<qlonglong>(s % 60), 2, 10, QLatin1Char('0'));
}

QString startDayLabel(double sittingIntervalMinutes) {
    QString duration;
    if (sittingIntervalMinutes == 1.0) {
        duration = QStringLiteral("1 minute");
    } else {
        // A value within 1e-9 of a whole number prints without decimals, so 55.0 gives "55
        // minutes" while 0.1 stays "0.1 minutes".
        const double whole = std::round(sittingIntervalMinutes);
        const QString number = std::abs(sittingIntervalMinutes - whole) < 1e-9
                                   ? QString::number(static_cast<qlonglong>(whole))
                                   : QString::number(sittingIntervalMinutes);
        duration = number + QStringLiteral(" minutes");
    }
    return QStringLiteral("Start day (") + duration + QLatin1Char(')');
}

int breakContentTop(int screenHeight, int contentHeight) {
    // Content taller than the screen starts at 0: heights 800 and 600 give 100, but 600 and 800
    // give 0.
    return std::max(0, (screenHeight - contentHeight) / 2);
}

}  // namespace quorvel::main_window
