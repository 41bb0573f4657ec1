#include "guidance/sound_output.h"

#include "guidance/voice_mixer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace quorvel::guidance {

namespace {

// About 40 ms of audio between a request and the speaker.
constexpr qint64 kSinkBufferMicroseconds = 40'000;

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
    m_sink->start(m_mixer);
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
            m_sink->start(m_mixer);
            break;
        case QAudio::ActiveState:
        case QAudio::IdleState:
            break;
    }
    if (m_sink->state() == QAudio::StoppedState || m_sink->state() == QAudio::SuspendedState) {
        return host::Status::failure(sinkErrorText(m_sink->error()));
    }
    return host::Status::success();
}

host::Status QtSoundOutput::play(SharedPcm clip, double gain, double startDelaySeconds) {
    if (const host::Status running = ensureRunning(); !running) return running;
    m_mixer->addVoice(std::move(clip), gain, startDelaySeconds);
    return host::Status::success();
}

void QtSoundOutput::close() {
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
