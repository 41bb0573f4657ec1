#pragma once

#include "guidance/motivation_picker.h"
#include "model/break_planner.h"
#include "model/preferences.h"
#include "session/session_ports.h"

#include <QString>

namespace quorvel::session {

// What the break screen holds besides the countdown: the motivational message, the routine
// player's plan and selection, and the break introduction read aloud. Set when a break begins,
// cleared when the user sits again, and kept in line with the preferences meanwhile.
class BreakScene {
public:
    // Any of them may be null.
    void setPorts(RoutinePlayerPort* routines, VoiceGuidancePort* voice,
                  guidance::MotivationPicker* motivation);

    // A break begins with `plan`: a message, the plan's routine, the introduction read aloud.
    void begin(const model::BreakPlan& plan, const model::Preferences& preferences);
    // Back to sitting (or a fresh start): no message, no routine chosen, no progress.
    void clear();
    // New preferences: speech stops with voice guidance off; during a break the message follows
    // its setting.
    void followPreferences(const model::Preferences& preferences, bool inBreak);
    // Quitting: no step timer and no speech outlives the session.
    void stop();
    // Speech stops (a new interval begins).
    void stopSpeech();

    const QString& motivationMessage() const { return m_motivation.text(); }
    const QString& motivationAttribution() const { return m_motivation.attribution(); }

private:
    void resetRoutines();

    RoutinePlayerPort* m_routines = nullptr;
    VoiceGuidancePort* m_voice = nullptr;
    guidance::MotivationPicker* m_picker = nullptr;
    guidance::BreakMotivation m_motivation;
};

}  // namespace quorvel::session
