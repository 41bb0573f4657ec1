/*
 * Turns routine state into the texts of the "Guided routines" card: time-of-day labels, the
 * progress and strict-gate lines, and each checklist step's entry with its timer button. Every
 * function takes all it needs as arguments and keeps no state. The player supplies the ticked
 * counts, completion times and step state. routineStepCard fills a RoutineStepCard field by field
 * and returns early, with the timer fields empty, for steps that have no positive finite duration.
 */
#include "guidance/routine_card_texts.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace quorvel::guidance {

QString routineTimeLabel(std::optional<std::int64_t> epochMs) {
    // Without a moment the label is empty, and the progress and gate lines then fall back to their
    // untimed wording.
    if (!epochMs) return {};
    const QTime time = QDateTime::fromMSecsSinceEpoch(*epochMs).time();
    // The locale's long time format names the zone; the label is a time of day only.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Drops every 't' from the pattern, and trimmed() then removes the space that stood before the
    // zone; for example "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

std::int64_t stepSeconds(const RoutineStep& step) {
    const double seconds = step.durationSeconds.value_or(0);
    // A NaN or infinite duration gives 0 rather than an undefined conversion, and a finite one
    // loses its fraction, so 20.9 gives 20.
    if (!std::isfinite(seconds)) return 0;
    return static_cast<std::int64_t>(std::trunc(seconds));
}

QString routineProgressText(const Routine& routine, int ticked,
                            std::optional<std::int64_t> completedAtMs, bool completed) {
    // Completion takes priority over the checklist count, and a completion with no stored time
    // reads "Completed for this break."
    if (completed) {
        const QString at = routineTimeLabel(completedAtMs);
        return at.isEmpty() ? QStringLiteral("Completed for this break.")
                            : QStringLiteral("Completed at %1.").arg(at);
    }
    // A routine without steps needs no ticks, so it is offered as ready at once.
    if (routine.steps.empty()) return QStringLiteral("Ready to mark routine complete.");
    // For example, 2 of 3 ticked reads "2/3 steps checked."; enforced routines add the reminder
    // even when every step is ticked.
    QString text = QStringLiteral("%1/%2 steps checked.").arg(ticked).arg(routine.steps.size());
    if (routine.enforceChecklistCompletion) {
        text += QStringLiteral(" Check all steps before completion.");
    }
    return text;
}

QString routineGateText(bool attested, std::optional<std::int64_t> confirmedAtMs,
                        bool routineChosen) {
    // Once attested the gate only confirms; otherwise its hint depends on whether a routine is
    // chosen.
    if (attested) {
        const QString at = routineTimeLabel(confirmedAtMs);
        return at.isEmpty() ? QStringLiteral("Routine completion confirmed.")
                            : QStringLiteral("Routine completion confirmed at %1.").arg(at);
    }
    if (!routineChosen) {
        return QStringLiteral(
            "Strict mode: select a routine, complete its checklist, then mark it complete.");
    }
    return QStringLiteral(
        "Strict mode: finish this routine and mark it complete before resuming work.");
}

RoutineStepCard routineStepCard(const RoutineStep& step, const StepState& state) {
    RoutineStepCard card;
    card.id = step.id;
    card.text = QString::fromStdString(step.text);
    card.checked = state.checked;
    // A completed routine freezes its steps' check boxes and timer buttons.
    card.enabled = !state.routineCompleted;
    card.pulse = state.pulse;
    // A missing, NaN, infinite, zero or negative duration leaves the step without a timer.
    card.hasTimer =
        step.durationSeconds && std::isfinite(*step.durationSeconds) && *step.durationSeconds > 0;
    if (!card.hasTimer) return card;
    card.timerRunning = state.runningSeconds.has_value();
    if (card.timerRunning) {
        // While running, the button shows the remaining seconds taken from the state and acts as
        // Stop.
        card.timerText = QStringLiteral("Running %1s").arg(*state.runningSeconds);
        card.timerAccessibleName = QStringLiteral("Stop timer for step: ") + card.text;
        card.timerHint = QStringLiteral("Auto-checks when timer ends.");
    } else {
        card.timerText = QStringLiteral("Start %1s").arg(stepSeconds(step));
        card.timerAccessibleName = QStringLiteral("Start timer for step: ") + card.text;
        // An idle 20 s step reads "Start 20s" with "Timed guidance." until it is ticked, and then
        // with "Step completed.".
        card.timerHint =
            card.checked ? QStringLiteral("Step completed.") : QStringLiteral("Timed guidance.");
    }
    return card;
}

}  // namespace quorvel::guidance
