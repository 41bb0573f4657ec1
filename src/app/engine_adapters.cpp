/*
 * ToneAdapter forwards each port call to a ToneSynth. Members are built in declaration order, so
 * the on-demand output and decoder exist before the synth is constructed over them.
 */
#include "app/engine_adapters.h"

namespace quorvel::app {

ToneAdapter::ToneAdapter(host::Scheduler& scheduler)
    : m_output(guidance::makeOnDemandSoundOutput(guidance::processSoundModule())),
      m_decoder(guidance::makeOnDemandClipDecoder(guidance::processSoundModule())),
      m_synth(std::make_unique<guidance::ToneSynth>(*m_output, *m_decoder, &scheduler)) {}

ToneAdapter::~ToneAdapter() = default;

void ToneAdapter::playReminder(const model::Preferences& preferences) {
    m_synth->playReminder(preferences);
}

void ToneAdapter::preview(const model::Preferences& preferences, const model::Json& payload) {
    // The preview payload is turned into a sound override before it plays.
    m_synth->playPreview(preferences, guidance::soundOverrideFromJson(payload));
}

void ToneAdapter::releaseAudio() { m_synth->releaseAudio(); }

}  // namespace quorvel::app
