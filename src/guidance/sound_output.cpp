#include "guidance/qt_sound_output.h"

#include "guidance/voice_mixer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <vector>

namespace quorvel::guidance {

namespace {

// About 60 ms of audio between a request and the speaker, topped up every 10 ms.
constexpr qint64 kSinkBufferMicroseconds = 60'000;
constexpr int kPumpIntervalMs = 10;

// The device's own rate and channel layout, with float samples when the device takes them.
QAudioFormat outputFormat(const QAudioDevice& device) {
    QAudioFormat format = device.preferredFormat();
    if (format.sampleRate() <= 0) format.setSampleRate(48'000);
    if (format.channelCount() <= 0) format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QString sinkErrorText(QAudio::Error error) {
    switch (error) {
        case QAudio::NoError:
            return QStringLiteral("no error");
        case QAudio::OpenError:
            return QStringLiteral("audio output could not be opened");
        case QAudio::IOError:
            return QStringLiteral("audio output stopped working");
        case QAudio::UnderrunError:
            return QStringLiteral("audio output ran dry");
        case QAudio::FatalError:
            return QStringLiteral("audio output failed");
    }
    return QStringLiteral("audio output failed");
}

}  // namespace

QtSoundOutput::QtSoundOutput(QObject* parent) : QObject(parent) {}

QtSoundOutput::~QtSoundOutput() {
    close();
}

bool QtSoundOutput::open() {
    if (m_sink) return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    m_format = outputFormat(device);
    m_mixer = new VoiceMixer(m_format, this);
    m_sink = new QAudioSink(device, m_format, this);
    m_sink->setBufferSize(m_format.bytesForDuration(kSinkBufferMicroseconds));
    // Push mode: the sink takes what is written to it. (Pulling from the mixer is not used: some
    // back ends read a pulling source once and never again.)
    m_device = m_sink->start();
    m_pump = new QTimer(this);
    m_pump->setTimerType(Qt::PreciseTimer);
    m_pump->setInterval(kPumpIntervalMs);
    connect(m_pump, &QTimer::timeout, this, &QtSoundOutput::pump);
    return true;
}

int QtSoundOutput::sampleRate() const {
    return m_format.sampleRate();
}

host::Status QtSoundOutput::ensureRunning() {
    if (!m_sink) return host::Status::failure(QStringLiteral("audio output is closed"));
    switch (m_sink->state()) {
        case QAudio::SuspendedState:
            // The system paused the stream (a device switch, the session locked): wake it.
            m_sink->resume();
            break;
        case QAudio::StoppedState:
            // The stream ended on an error; one fresh start is worth trying.
            m_device = m_sink->start();
            break;
        case QAudio::ActiveState:
        case QAudio::IdleState:
            break;
    }
    if (!m_device || m_sink->state() == QAudio::StoppedState ||
        m_sink->state() == QAudio::SuspendedState) {
        return host::Status::failure(sinkErrorText(m_sink->error()));
    }
    return host::Status::success();
}

host::Status QtSoundOutput::play(SharedPcm clip, double gain, double startDelaySeconds) {
    if (const host::Status running = ensureRunning(); !running) return running;
    m_mixer->addVoice(std::move(clip), gain, startDelaySeconds);
    pump();
    if (!m_pump->isActive()) m_pump->start();
    return host::Status::success();
}

void QtSoundOutput::pump() {
    if (!m_sink || !m_device) return;
    const qint64 bytesPerFrame = m_format.bytesPerFrame();
    const qint64 free = bytesPerFrame > 0 ? m_sink->bytesFree() / bytesPerFrame * bytesPerFrame : 0;
    if (free > 0) {
        std::vector<char> chunk(static_cast<size_t>(free));
        const qint64 mixed = m_mixer->read(chunk.data(), free);
        if (mixed > 0) m_device->write(chunk.data(), mixed);
    }
    // Once every voice is written out the sink plays what it holds and then idles.
    if (m_mixer->activeVoices() == 0) m_pump->stop();
}

void QtSoundOutput::close() {
    if (m_pump) {
        m_pump->stop();
        delete m_pump;
        m_pump = nullptr;
    }
    m_device = nullptr;
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    if (m_mixer) {
        delete m_mixer;
        m_mixer = nullptr;
    }
}

}  // namespace quorvel::guidance
