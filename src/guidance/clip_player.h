#pragma once

#include "guidance/clip_decoder.h"
#include "guidance/sound_output.h"
#include "guidance/voice_guide.h"
#include "host/clock.h"

#include <QObject>
#include <map>
#include <memory>

namespace quorvel::guidance {

// Spoken clips on the default audio device: each clip is decoded in memory and played on an
// output of its own player (separate from the reminder tones), so stopping speech never cuts a
// tone short. A clip counts as ended once its length has played.
class QtClipPlayer final : public QObject, public ClipPlayer {
public:
    // `decoder` and `output` default to those of the sound module, loaded when first used.
    explicit QtClipPlayer(host::Scheduler& scheduler,
                          std::unique_ptr<ClipDecoder> decoder = nullptr,
                          std::unique_ptr<SoundOutput> output = nullptr,
                          QObject* parent = nullptr);
    ~QtClipPlayer() override;

    bool canPlayClips() const override;
    ClipId play(QByteArray wav, double volume, Handlers handlers) override;
    void stop(ClipId id) override;

    // Clips decoding or playing.
    int activeClips() const { return static_cast<int>(m_clips.size()); }

private:
    struct Clip {
        Handlers handlers;
        double volume = 1;
        ClipDecoder::DecodeId decode = 0;
        host::TimerId endTimer = 0;  // set while playing
    };

    void onDecoded(ClipId id, host::Result<SharedPcm> decoded);
    void finish(ClipId id);

    host::Scheduler& m_scheduler;
    std::unique_ptr<ClipDecoder> m_decoder;
    std::unique_ptr<SoundOutput> m_output;
    std::map<ClipId, Clip> m_clips;
    ClipId m_nextId = 1;
};

}  // namespace quorvel::guidance
