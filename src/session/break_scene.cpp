/*
 * BreakScene fills the break screen through ports that may each be null, so every step checks its
 * port first. begin picks a message, resets the routine player, then applies the plan and the
 * preferred routine, and may read the introduction aloud. clear and stop undo these at the end of
 * a break or session.
 */
#include "session/break_scene.h"

namespace quorvel::session {

void BreakScene::setPorts(RoutinePlayerPort* routines, VoiceGuidancePort* voice,
                          guidance::MotivationPicker* motivation) {
    m_routines = routines;
    m_voice = voice;
    m_picker = motivation;
}

void BreakScene::resetRoutines() {
    if (!m_routines) return;
    m_routines->clearRoutineSelection();
    m_routines->resetRoutineProgress();
}

void BreakScene::begin(const model::BreakPlan& plan, const model::Preferences& preferences) {
    if (m_picker) {
        m_motivation.pick(*m_picker, preferences);
    } else {
        m_motivation.clear();
    }
    if (m_routines) {
        resetRoutines();
        m_routines->applyBreakPlan(plan);
        m_routines->applyPreferredRoutine(preferences.preferredBreakRoutine);
    }
    // Short-circuiting means readBreakIntro runs only with both voice preferences on. The status
    // is set only when the intro was read and the player shows no other status.
    if (preferences.voiceGuidanceEnabled && preferences.voiceGuidanceAutoReadBreakIntro &&
        m_voice && m_voice->readBreakIntro() && m_routines && m_routines->statusText().isEmpty()) {
        m_routines->setStatusText(QStringLiteral("Break intro read aloud."));
    }
}

void BreakScene::clear() {
    m_motivation.clear();
    resetRoutines();
}

void BreakScene::followPreferences(const model::Preferences& preferences, bool inBreak) {
    // Speech stops whenever voice guidance is off, even outside a break. The message is only
    // touched during one.
    if (!preferences.voiceGuidanceEnabled) stopSpeech();
    if (!inBreak) return;
    if (m_picker) {
        m_motivation.followPreferences(*m_picker, preferences);
    } else if (!preferences.breakMotivationEnabled) {
        m_motivation.clear();
    }
}

void BreakScene::stop() {
    if (m_routines) m_routines->stopStepTimer();
    stopSpeech();
}

void BreakScene::stopSpeech() {
    if (m_voice) m_voice->stop();
}

}  // namespace quorvel::session
