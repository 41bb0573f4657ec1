#include "guidance/qt_duration_probe.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <map>

namespace quorvel::guidance {

namespace {

// One duration read: the file's bytes and a platform decoder over them. It answers with the
// duration as soon as the decoder reports one, else with the length of what it decoded.
class DurationJob final : public QObject {
public:
    using Answer = std::function<void(host::Result<double>)>;

    DurationJob(QByteArray bytes, Answer answer, QObject* parent)
        : QObject(parent), m_bytes(std::move(bytes)), m_answer(std::move(answer)) {
        m_source.setBuffer(&m_bytes);
        m_source.open(QIODevice::ReadOnly);
        m_decoder.setSourceDevice(&m_source);
        connect(&m_decoder, &QAudioDecoder::durationChanged, this, [this](qint64 ms) {
            if (ms > 0) finish(host::Result<double>::of(static_cast<double>(ms) / 1000));
        });
        connect(&m_decoder, &QAudioDecoder::bufferReady, this, &DurationJob::countFrames);
        connect(&m_decoder, &QAudioDecoder::finished, this, [this] {
            countFrames();
            finish(host::Result<double>::of(
                m_sampleRate > 0 ? static_cast<double>(m_frames) / m_sampleRate : 0.0));
        });
        connect(&m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
                [this](QAudioDecoder::Error) {
                    finish(host::Result<double>::failure(m_decoder.errorString()));
                });
    }

    void start() {
        m_decoder.start();
        // Some back ends refuse the source at once without a signal.
        if (m_decoder.error() != QAudioDecoder::NoError) {
            QPointer<DurationJob> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self) {
                        self->finish(host::Result<double>::failure(self->m_decoder.errorString()));
                    }
                },
                Qt::QueuedConnection);
        }
    }

    // Ends the read without an answer and lets go of the decoder.
    void stop() {
        m_answer = nullptr;
        release();
    }

private:
    void countFrames() {
        while (m_decoder.bufferAvailable()) {
            const QAudioBuffer buffer = m_decoder.read();
            if (!buffer.isValid()) continue;
            m_frames += buffer.frameCount();
            if (m_sampleRate == 0) m_sampleRate = buffer.format().sampleRate();
        }
    }

    void finish(host::Result<double> result) {
        if (!m_answer) return;
        Answer answer = std::move(m_answer);
        m_answer = nullptr;
        release();
        answer(std::move(result));
    }

    void release() {
        m_decoder.disconnect(this);
        m_decoder.stop();
        deleteLater();
    }

    QByteArray m_bytes;
    QBuffer m_source;
    QAudioDecoder m_decoder;
    Answer m_answer;
    qint64 m_frames = 0;
    int m_sampleRate = 0;
};

// The duration reads in flight, by id.
class QtDurationProbe final : public QObject, public AudioDurationProbe {
public:
    ~QtDurationProbe() override {
        for (auto& [id, job] : m_jobs) job->stop();
    }

    // Starts reading `path`; `answer` is called once, later. Returns the id for cancel().
    quint64 start(const QString& path, Answer answer) override {
        const quint64 id = m_nextId++;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Answered from the event loop like every other outcome.
            QMetaObject::invokeMethod(
                this,
                [answer = std::move(answer), reason = file.errorString()] {
                    answer(host::Result<double>::failure(reason));
                },
                Qt::QueuedConnection);
            return id;
        }
        auto* job = new DurationJob(
            file.readAll(),
            [this, id, answer = std::move(answer)](host::Result<double> result) {
                m_jobs.erase(id);
                answer(std::move(result));
            },
            this);
        m_jobs.emplace(id, job);
        job->start();
        return id;
    }

    void cancel(quint64 id) override {
        const auto it = m_jobs.find(id);
        if (it == m_jobs.end()) return;
        DurationJob* job = it->second;
        m_jobs.erase(it);
        job->stop();
    }

private:
    quint64 m_nextId = 1;
    std::map<quint64, DurationJob*> m_jobs;
};

}  // namespace

std::unique_ptr<AudioDurationProbe> makeQtDurationProbe() {
    return std::make_unique<QtDurationProbe>();
}

}  // namespace quorvel::guidance
