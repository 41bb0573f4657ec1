#pragma once

#include "guidance/clip_decoder.h"
#include "guidance/motivation_picker.h"
#include "guidance/sound_output.h"
#include "guidance/tone_synth.h"
#include "session/session_ports.h"

#include <memory>

namespace quorvel::app {

// Reminder tones on the default audio device.
class ToneAdapter final : public session::TonePort {
public:
    ToneAdapter();
    ~ToneAdapter() override;

    void playReminder(const model::Preferences& preferences) override;
    void preview(const model::Preferences& preferences, const model::Json& payload) override;
    void releaseAudio() override;
    guidance::ToneSynth& synth() { return *m_synth; }

private:
    std::unique_ptr<guidance::QtSoundOutput> m_output;
    std::unique_ptr<guidance::QtClipDecoder> m_decoder;
    std::unique_ptr<guidance::ToneSynth> m_synth;
};

// Motivation messages in shuffled cycles.
class MotivationAdapter final : public session::MotivationPort {
public:
    session::MotivationQuote nextMessage() override;

private:
    guidance::MotivationPicker m_picker;
};

}  // namespace quorvel::app
