/*
 * Builds the read-aloud row's text, enabled state and status from the voice preferences and engine
 * support, and speaks the break's texts through the VoiceGuide. BreakVoice reads preferences,
 * break state, quote and attribution through the Session callbacks at each call, so it keeps no
 * copy of them. Status messages go to the routine player's status line, and readAloud ends by
 * asking for a redraw.
 */
#include "main_window/break_voice.h"

namespace quorvel::main_window {

BreakVoiceRowModel presentBreakVoiceRow(const model::Preferences& preferences, bool engineSupported,
                                        bool routineSelected) {
    BreakVoiceRowModel row;
    row.buttonText = routineSelected ? QStringLiteral("Read selected routine aloud")
                                     : QStringLiteral("Read break aloud");
    // The button works only when voice guidance is on and the engine can speak. An unsupported
    // engine's message takes precedence over the "voice off" one, and when both are fine the
    // status stays empty.
    row.buttonEnabled = preferences.voiceGuidanceEnabled && engineSupported;
    if (!engineSupported) {
        // The offline engine gets its own message pointing to the voice pack; any other engine
        // gets the generic one.
        row.status = QString::fromLatin1(preferences.voiceGuidanceEngine == guidance::kOfflineEngine
                                             ? kOfflineVoiceUnavailableStatus
                                             : kSystemVoiceUnavailableStatus);
    } else if (!preferences.voiceGuidanceEnabled) {
        row.status = QString::fromLatin1(kVoiceOffStatus);
    }
    return row;
}

BreakVoice::BreakVoice(guidance::VoiceGuide& guide, guidance::RoutinePlayer& routines,
                       Session session)
    : m_guide(guide), m_routines(routines), m_session(std::move(session)) {}

void BreakVoice::stop() {
    m_guide.stopVoiceGuidance();
}

bool BreakVoice::readBreakIntro() {
    // Returns whether speakGuidance accepted the script, with the current quote and attribution
    // read at this moment.
    return m_guide.speakGuidance(guidance::breakScript(m_session.quote(), m_session.attribution()),
                                 m_session.preferences());
}

void BreakVoice::readAloud() {
    // Outside a break nothing is spoken, no status is set and no redraw is requested.
    if (!m_session.inBreak()) return;
    const model::Preferences& preferences = m_session.preferences();
    if (!preferences.voiceGuidanceEnabled) {
        m_routines.setStatusText(
            QStringLiteral("Enable voice guidance in Settings > Sound to use read-aloud."));
    } else {
        const auto& key = m_routines.activeRoutineKey();
        // With an active routine its script is read; with none, the break script built from the
        // quote.
        const guidance::Routine* routine = key ? &guidance::getRoutine(*key) : nullptr;
        const QString script =
            routine ? guidance::routineScript(*routine)
                    : guidance::breakScript(m_session.quote(), m_session.attribution());
        if (!m_guide.speakGuidance(script, preferences)) {
            m_routines.setStatusText(
                QStringLiteral("Voice guidance could not start on this system."));
        } else if (routine) {
            m_routines.setStatusText(QString::fromStdString(routine->label) +
                                     QStringLiteral(" read aloud."));
        } else {
            m_routines.setStatusText(QStringLiteral("Break message read aloud."));
        }
    }
    // Requested after every branch inside a break, and only if the callback is set.
    if (m_session.requestRender) m_session.requestRender();
}

void BreakVoice::announce(const QString& text, double volumeMultiplier) {
    guidance::SpeakOptions options;
    options.volumeMultiplier = volumeMultiplier;
    // Only the volume is changed from the default options; whether speech started is not reported.
    m_guide.speakGuidance(text, m_session.preferences(), options);
}

BreakVoiceRowModel BreakVoice::present() const {
    const model::Preferences& preferences = m_session.preferences();
    // Engine support is checked for the engine the preferences name, not for any engine.
    return presentBreakVoiceRow(preferences,
                                m_guide.isVoiceGuidanceSupported(preferences.voiceGuidanceEngine),
                                m_routines.activeRoutineKey().has_value());
}

}  // namespace quorvel::main_window
