/*
 * Plays each clip in two steps: play() records the clip and starts a decode, then onDecoded()
 * opens the output, starts playback and arms a timer for the clip's length plus output latency,
 * after which finish() reports the end. All state lives in m_clips, keyed by clip id. A decode or
 * timer callback that finds its id gone does nothing, and that is how stopped clips stay silent.
 * Handlers are copied out before their entry is erased, so a handler may start or stop clips while
 * it runs.
 */
#include "guidance/clip_player.h"

#include "guidance/sound_backend.h"

#include <cmath>

namespace quorvel::guidance {

namespace {
// What the output holds before the speaker has played it: the clip has not ended until it is out.
constexpr qint64 kOutputLatencyMs = 150;
}  // namespace

// An empty decoder or output falls back to one backed by the process sound module.
QtClipPlayer::QtClipPlayer(host::Scheduler& scheduler, std::unique_ptr<ClipDecoder> decoder,
                           std::unique_ptr<SoundOutput> output, QObject* parent)
    : QObject(parent),
      m_scheduler(scheduler),
      m_decoder(decoder ? std::move(decoder) : makeOnDemandClipDecoder(processSoundModule())),
      m_output(output ? std::move(output) : makeOnDemandSoundOutput(processSoundModule())) {}

// Pending decodes and end timers are cancelled so their callbacks, which capture this, do not run
// later; no handler is called.
QtClipPlayer::~QtClipPlayer() {
    for (auto& [id, clip] : m_clips) {
        if (clip.decode) m_decoder->cancel(clip.decode);
        if (clip.endTimer) m_scheduler.cancel(clip.endTimer);
    }
    m_clips.clear();
    m_output->close();
}

// True only when the process sound module exists and reports an audio output.
bool QtClipPlayer::canPlayClips() const {
    const SoundBackend* backend = processSoundModule().get();
    return backend && backend->hasAudioOutput();
}

// The entry is created before decode() so the later callback finds it by id.
ClipPlayer::ClipId QtClipPlayer::play(QByteArray wav, double volume, Handlers handlers) {
    const ClipId id = m_nextId++;
    Clip& clip = m_clips[id];
    clip.handlers = std::move(handlers);
    clip.volume = volume;
    clip.decode = m_decoder->decode(std::move(wav), [this, id](host::Result<SharedPcm> decoded) {
        onDecoded(id, std::move(decoded));
    });
    return id;
}

// The decode id is reset to 0 so stop() no longer cancels a decode that has finished. Each failure
// erases the entry before its handler runs.
void QtClipPlayer::onDecoded(ClipId id, host::Result<SharedPcm> decoded) {
    const auto it = m_clips.find(id);
    if (it == m_clips.end()) return;
    Clip& clip = it->second;
    clip.decode = 0;
    const Handlers handlers = clip.handlers;
    if (!decoded) {
        m_clips.erase(it);
        if (handlers.failed) handlers.failed();
        return;
    }
    if (!m_output->open()) {
        m_clips.erase(it);
        if (handlers.refused) handlers.refused(QStringLiteral("no audio output is available"));
        return;
    }
    const SharedPcm pcm = *decoded.value;
    if (const host::Status played = m_output->play(pcm, clip.volume, 0); !played) {
        m_clips.erase(it);
        if (handlers.refused) handlers.refused(played.error);
        return;
    }
    // Rounded up to whole milliseconds: a 1.0001 s clip gives 1001 ms, so the end timer fires
    // after 1151 ms.
    const auto lengthMs = static_cast<qint64>(std::ceil(pcm->durationSeconds() * 1000));
    clip.endTimer =
        m_scheduler.singleShot(lengthMs + kOutputLatencyMs, [this, id]() { finish(id); });
    if (handlers.started) handlers.started();
}

void QtClipPlayer::finish(ClipId id) {
    const auto it = m_clips.find(id);
    if (it == m_clips.end()) return;
    const Handlers handlers = it->second.handlers;
    m_clips.erase(it);
    if (handlers.ended) handlers.ended();
}

void QtClipPlayer::stop(ClipId id) {
    const auto it = m_clips.find(id);
    if (it == m_clips.end()) return;
    if (it->second.decode) m_decoder->cancel(it->second.decode);
    // Only a playing clip has an end timer; a clip still decoding is cancelled and leaves the
    // output alone.
    const bool playing = it->second.endTimer != 0;
    if (playing) m_scheduler.cancel(it->second.endTimer);
    m_clips.erase(it);
    // The output mixes every clip that plays; stopping one stops the output and with it every
    // clip that was playing (their handlers are not called any more). Clips still decoding
    // play when they are ready.
    if (playing) {
        m_output->close();
        // Entries with an end timer were playing on the closed output; cancelling their timers
        // means their ended handler never runs.
        std::erase_if(m_clips, [this](const auto& entry) {
            if (entry.second.endTimer == 0) return false;
            m_scheduler.cancel(entry.second.endTimer);
            return true;
        });
    }
}

}  // namespace quorvel::guidance
