#pragma once

#include "guidance/routine_player.h"
#include "guidance/voice_guide.h"
#include "session/session_ports.h"

#include <QString>
#include <functional>

namespace quorvel::main_window {

// The voice row of the break screen as drawn.
struct BreakVoiceRowModel {
    QString buttonText;
    bool buttonEnabled = false;
    QString status;
};

inline constexpr char kVoiceOffStatus[] = "Enable voice guidance in Settings > Sound.";
inline constexpr char kSystemVoiceUnavailableStatus[] =
    "Voice guidance unavailable on this system.";
inline constexpr char kOfflineVoiceUnavailableStatus[] =
    "Offline voice unavailable: install the voice pack or choose system voices in Settings > "
    "Sound.";

// The read-aloud button and the voice status line for the preferences, whether their engine can
// speak here and whether a routine is selected.
BreakVoiceRowModel presentBreakVoiceRow(const model::Preferences& preferences, bool engineSupported,
                                        bool routineSelected);

// What the main window says aloud: the break intro at the start of a break, the read-aloud
// button and the step-timer announcements. Status texts go to the routine section's status line.
class BreakVoice final : public session::VoiceGuidancePort {
public:
    struct Session {
        std::function<const model::Preferences&()> preferences;
        std::function<bool()> inBreak;
        // The break's quote and its author (either may be empty).
        std::function<QString()> quote;
        std::function<QString()> attribution;
        std::function<void()> requestRender;
    };

    BreakVoice(guidance::VoiceGuide& guide, guidance::RoutinePlayer& routines, Session session);

    // VoiceGuidancePort.
    void stop() override;
    bool readBreakIntro() override;

    // "Read break aloud" / "Read selected routine aloud".
    void readAloud();
    // A step timer's announcement, interrupting other speech.
    void announce(const QString& text, double volumeMultiplier);

    BreakVoiceRowModel present() const;

private:
    guidance::VoiceGuide& m_guide;
    guidance::RoutinePlayer& m_routines;
    Session m_session;
};

}  // namespace quorvel::main_window
