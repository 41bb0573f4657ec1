/*
 * Gives callers a sound output, a clip decoder and a duration reader whether or not the sound
 * module loads. The output and decoder ask the module only on first use and keep what it makes.
 * Without a module, the output reports no device. The decoder and duration reader instead answer
 * with a failure posted to the event loop through Refusals. Refusals remembers each pending id so
 * that a cancel arriving before the posted call suppresses the answer.
 */
#include "guidance/sound_backend.h"

#include <QObject>
#include <QTimer>
#include <set>

namespace quorvel::guidance {

namespace {

class OnDemandSoundOutput final : public SoundOutput {
public:
    explicit OnDemandSoundOutput(SoundModule& module) : m_module(module) {}

    // The real output is made once per wrapper; while the module is missing, m_output stays null,
    // so every later open() asks the module again and returns false.
    bool open() override {
        if (!m_output) {
            const SoundBackend* backend = m_module.get();
            if (!backend) return false;
            m_output = backend->makeOutput();
        }
        return m_output->open();
    }
    // Stays 0 until an open() has obtained the real output.
    int sampleRate() const override { return m_output ? m_output->sampleRate() : 0; }
    host::Status play(SharedPcm clip, double gain, double startDelaySeconds) override {
        if (!m_output) return host::Status::failure(QStringLiteral("no audio output is available"));
        return m_output->play(std::move(clip), gain, startDelaySeconds);
    }
    void close() override {
        if (m_output) m_output->close();
    }

private:
    SoundModule& m_module;
    std::unique_ptr<SoundOutput> m_output;
};

// Answers from the event loop, like the real ones, when there is nothing to do the work.
class Refusals {
public:
    // The answer never runs inside refuse(); it runs on a later event loop turn, the same order a
    // real decoder gives. It is skipped when cancel() has already erased the id.
    quint64 refuse(std::function<void()> answer) {
        const quint64 id = m_nextId++;
        m_waiting.insert(id);
        // Using m_context as the timer's context makes Qt drop the queued call if this Refusals is
        // destroyed first, so the captured this is never used after destruction.
        QTimer::singleShot(0, &m_context, [this, id, answer = std::move(answer)]() {
            if (m_waiting.erase(id)) answer();
        });
        return id;
    }
    void cancel(quint64 id) { m_waiting.erase(id); }

private:
    QObject m_context;
    std::set<quint64> m_waiting;
    // Ids start at 1 and only grow, so ids within one Refusals are not repeated.
    quint64 m_nextId = 1;
};

class OnDemandClipDecoder final : public ClipDecoder {
public:
    explicit OnDemandClipDecoder(SoundModule& module) : m_module(module) {}

    DecodeId decode(QByteArray bytes, Done done) override {
        if (!m_decoder) {
            if (const SoundBackend* backend = m_module.get()) m_decoder = backend->makeDecoder();
        }
        if (m_decoder) return m_decoder->decode(std::move(bytes), std::move(done));
        return m_refusals.refuse([done = std::move(done)]() {
            done(host::Result<SharedPcm>::failure(QString::fromLatin1(kUndecodableClipMessage)));
        });
    }
    // The id goes to whichever side issued it at the time the decode was started.
    void cancel(DecodeId id) override {
        if (m_decoder) m_decoder->cancel(id);
        else m_refusals.cancel(id);
    }

private:
    SoundModule& m_module;
    std::unique_ptr<ClipDecoder> m_decoder;
    Refusals m_refusals;
};

class NoDurationProbe final : public AudioDurationProbe {
public:
    quint64 start(const QString&, Answer answer) override {
        return m_refusals.refuse([answer = std::move(answer)]() {
            answer(host::Result<double>::failure(QString::fromLatin1(kUndecodableClipMessage)));
        });
    }
    void cancel(quint64 id) override { m_refusals.cancel(id); }

private:
    Refusals m_refusals;
};

}  // namespace

SoundModule& processSoundModule() {
    static SoundModule module(
        [] { return host::loadBackend<SoundBackend>(kSoundModuleName, kSoundModuleEntry); });
    return module;
}

std::unique_ptr<SoundOutput> makeOnDemandSoundOutput(SoundModule& module) {
    return std::make_unique<OnDemandSoundOutput>(module);
}

std::unique_ptr<ClipDecoder> makeOnDemandClipDecoder(SoundModule& module) {
    return std::make_unique<OnDemandClipDecoder>(module);
}

std::unique_ptr<AudioDurationProbe> makeDurationProbe(SoundModule& module) {
    // Unlike the output and decoder, this loads the module immediately rather than on first use.
    if (const SoundBackend* backend = module.get()) return backend->makeDurationProbe();
    return std::make_unique<NoDurationProbe>();
}

}  // namespace quorvel::guidance
