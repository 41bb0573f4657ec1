#pragma once

#include "guidance/clip_decoder.h"
#include "guidance/motivation_picker.h"
#include "guidance/routine_player.h"
#include "guidance/sound_backend.h"
#include "guidance/tone_synth.h"
#include "main_window/break_voice.h"
#include "main_window/routine_card_view.h"
#include "session/session_engine.h"
#include "session/session_ports.h"

#include <memory>

namespace quorvel::app {

// Reminder tones on the default audio device, through the sound module (loaded with the first
// sound).
class ToneAdapter final : public session::TonePort {
public:
    explicit ToneAdapter(host::Scheduler& scheduler);
    ~ToneAdapter() override;

    void playReminder(const model::Preferences& preferences) override;
    void preview(const model::Preferences& preferences, const model::Json& payload) override;
    void releaseAudio() override;
    guidance::ToneSynth& synth() { return *m_synth; }

private:
    std::unique_ptr<guidance::SoundOutput> m_output;
    std::unique_ptr<guidance::ClipDecoder> m_decoder;
    std::unique_ptr<guidance::ToneSynth> m_synth;
};

// The session engine's view of the routine player.
class RoutinePlayerAdapter final : public session::RoutinePlayerPort {
public:
    explicit RoutinePlayerAdapter(guidance::RoutinePlayer& player) : m_player(player) {}

    void clearRoutineSelection() override { m_player.clearRoutineSelection(); }
    void resetRoutineProgress() override { m_player.resetRoutineProgress(); }
    void applyBreakPlan(const model::BreakPlan& plan) override { m_player.applyBreakPlan(plan); }
    void applyPreferredRoutine(const std::string& preferredBreakRoutine) override {
        m_player.applyPreferredRoutine(preferredBreakRoutine);
    }
    void stopStepTimer() override { m_player.stopStepTimer(); }
    QString statusText() const override { return m_player.statusText(); }
    void setStatusText(const QString& text) override { m_player.setStatusText(text); }

private:
    guidance::RoutinePlayer& m_player;
};

// The routine player's view of the running session.
class RoutineSessionAdapter final : public guidance::RoutineSession {
public:
    explicit RoutineSessionAdapter(session::SessionEngine& engine) : m_engine(engine) {}

    bool isBreak() const override { return m_engine.isBreak(); }
    const model::Preferences& preferences() const override { return m_engine.preferences(); }
    void recordRoutineCompletion(const std::string& statsKey) override {
        m_engine.recordRoutineCompletion(statsKey);
    }
    void requestRender() override { m_engine.refreshView(); }

private:
    session::SessionEngine& m_engine;
};

// Routine cues through the reminder tone synth; step announcements through the break screen's
// voice.
class RoutineFeedbackAdapter final : public guidance::RoutineFeedback {
public:
    explicit RoutineFeedbackAdapter(guidance::ToneSynth& synth) : m_synth(synth) {}
    // The voice is made after the routine player it speaks for; until then nothing is said.
    void setVoice(main_window::BreakVoice* voice) { m_voice = voice; }

    void playCue(const model::Preferences& preferences, const std::string& sound,
                 int volumePercent) override {
        m_synth.playCue(preferences, sound, volumePercent);
    }
    void speak(const QString& text, double volumeMultiplier) override {
        if (m_voice) m_voice->announce(text, volumeMultiplier);
    }

private:
    guidance::ToneSynth& m_synth;
    main_window::BreakVoice* m_voice = nullptr;
};

}  // namespace quorvel::app
