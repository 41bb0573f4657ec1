#pragma once

#include "guidance/routine_card_model.h"
#include "guidance/routine_catalogue.h"

#include <QString>
#include <cstdint>
#include <optional>

// The texts of the "Guided routines" card: progress and gate lines, and each checklist step's
// entry with its timer button.
namespace quorvel::guidance {

// A moment as a time of day in the locale's long time format, without the zone; empty for none.
QString routineTimeLabel(std::optional<std::int64_t> epochMs);

// The whole seconds of a step's duration (0 for none or a value that is not finite).
std::int64_t stepSeconds(const RoutineStep& step);

// The progress line of the chosen routine, with `ticked` of its steps checked and, once it is
// completed, when.
QString routineProgressText(const Routine& routine, int ticked,
                            std::optional<std::int64_t> completedAtMs, bool completed);

// The strict routine gate's line: confirmed (and when), or what is left to do.
QString routineGateText(bool attested, std::optional<std::int64_t> confirmedAtMs,
                        bool routineChosen);

// How one checklist step stands.
struct StepState {
    bool checked = false;
    bool routineCompleted = false;
    bool pulse = false;
    // The seconds left on its timer while that runs.
    std::optional<std::int64_t> runningSeconds;
};

// The step's entry on the card.
RoutineStepCard routineStepCard(const RoutineStep& step, const StepState& state);

}  // namespace quorvel::guidance
