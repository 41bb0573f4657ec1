#include "guidance/clip_decoder.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QBuffer>
#include <QPointer>
#include <cmath>

namespace quorvel::guidance {

// One decode in flight: the bytes, the platform decoder reading them, the samples so far.
class DecodeJob final : public QObject {
public:
    // `ended` runs once when the job has its result or is stopped, before it goes away.
    DecodeJob(QByteArray bytes, ClipDecoder::Done done, std::function<void()> ended,
              QObject* parent)
        : QObject(parent),
          m_bytes(std::move(bytes)),
          m_done(std::move(done)),
          m_ended(std::move(ended)) {
        m_source.setBuffer(&m_bytes);
        m_source.open(QIODevice::ReadOnly);
        m_decoder.setSourceDevice(&m_source);
        connect(&m_decoder, &QAudioDecoder::bufferReady, this, &DecodeJob::takeBuffers);
        connect(&m_decoder, &QAudioDecoder::finished, this, &DecodeJob::complete);
        connect(&m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
                [this](QAudioDecoder::Error) { fail(m_decoder.errorString()); });
    }

    void start() {
        m_decoder.start();
        // Some back ends refuse the source at once without a signal.
        if (m_decoder.error() != QAudioDecoder::NoError) {
            QPointer<DecodeJob> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self) self->fail(self->m_decoder.errorString());
                },
                Qt::QueuedConnection);
        }
    }

    // Ends the decode without a result: the platform decoder stops and lets go of its pipeline,
    // and the job deletes itself once control is back in the event loop.
    void stop() {
        abandon();
        deleteLater();
    }

    // Silences the job for good: nothing it receives afterwards reaches `done` or `ended`.
    void abandon() {
        m_decoder.disconnect(this);
        m_done = nullptr;
        m_ended = nullptr;
        m_decoder.stop();
    }

private:
    void takeBuffers() {
        while (m_decoder.bufferAvailable()) append(m_decoder.read());
    }

    void append(const QAudioBuffer& buffer) {
        if (!buffer.isValid() || m_failed) return;
        const QAudioFormat format = buffer.format();
        const int channels = format.channelCount();
        const int bytesPerSample = format.bytesPerSample();
        if (channels <= 0 || bytesPerSample <= 0 || format.sampleRate() <= 0) return;
        if (m_clip.sampleRate == 0) {
            m_clip.sampleRate = format.sampleRate();
            m_clip.channels = channels;
        } else if (m_clip.sampleRate != format.sampleRate() || m_clip.channels != channels) {
            // A stream that changes its layout midway is not something a reminder can use.
            m_failed = true;
            return;
        }
        const auto* bytes = buffer.constData<char>();
        const qsizetype count = buffer.byteCount() / bytesPerSample;
        m_clip.samples.reserve(m_clip.samples.size() + static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i) {
            m_clip.samples.push_back(format.normalizedSampleValue(bytes + i * bytesPerSample));
        }
    }

    void complete() {
        takeBuffers();
        const bool usable =
            !m_failed && m_clip.frameCount() > 0 && std::isfinite(m_clip.durationSeconds());
        if (!usable) {
            fail({});
            return;
        }
        finish(host::Result<SharedPcm>::of(std::make_shared<const PcmBuffer>(std::move(m_clip))));
    }

    void fail(const QString& reason) {
        QString message = QString::fromLatin1(kUndecodableClipMessage);
        if (!reason.isEmpty()) message += QLatin1Char(' ') + reason;
        finish(host::Result<SharedPcm>::failure(message));
    }

    void finish(host::Result<SharedPcm> result) {
        if (!m_done) return;
        ClipDecoder::Done done = std::move(m_done);
        std::function<void()> ended = std::move(m_ended);
        abandon();
        deleteLater();
        if (ended) ended();
        done(std::move(result));
    }

    QByteArray m_bytes;
    QBuffer m_source;
    QAudioDecoder m_decoder;
    ClipDecoder::Done m_done;
    std::function<void()> m_ended;
    PcmBuffer m_clip;
    bool m_failed = false;
};

QtClipDecoder::QtClipDecoder(QObject* parent) : QObject(parent) {}

QtClipDecoder::~QtClipDecoder() {
    // The jobs are children and go with this object; make sure none of them reports back while
    // its platform decoder is torn down.
    for (auto& [id, job] : m_jobs) job->abandon();
    m_jobs.clear();
}

ClipDecoder::DecodeId QtClipDecoder::decode(QByteArray bytes, Done done) {
    const DecodeId id = m_nextId++;
    auto* job = new DecodeJob(
        std::move(bytes), std::move(done), [this, id] { m_jobs.erase(id); }, this);
    m_jobs.emplace(id, job);
    job->start();
    return id;
}

void QtClipDecoder::cancel(DecodeId id) {
    const auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return;
    DecodeJob* job = it->second;
    m_jobs.erase(it);
    job->stop();
}

}  // namespace quorvel::guidance
