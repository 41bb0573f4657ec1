/*
 * Runs one text-to-speech child process per request. The constructor builds the command line and
 * wires the QProcess signals; start() arms the time-out and launches the program; onStarted()
 * feeds the text to its standard input; onFinished() reads the WAV file back as base64. Every path
 * ends in finish(), which the m_finished flag lets answer only once: it cancels the timer and
 * either kills the child through stopChild() or schedules the process object for deletion.
 * Standard error is gathered all along, so a failing exit can report the program's own message.
 */
#include "host/offline_voice_synthesis.h"

#include "host/logging.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>

namespace quorvel::host {

namespace {
const QString kMimeType = QStringLiteral("audio/wav");
}  // namespace

QString lengthScaleText(qint32 ratePercent) {
    // Worked numbers: 200 is clamped to 140, 100 / 140 gives "0.714"; 50 is clamped to 60, 100 /
    // 60 gives "1.667".
    const float rate = static_cast<float>(std::clamp<qint32>(ratePercent, 60, 140));
    const float scale = std::clamp(100.0f / rate, 0.6f, 1.8f);
    return QString::number(static_cast<double>(scale), 'f', 3);
}

QString offlineVoiceOutputFileName(qint64 processId, qint64 wallClockNs) {
    return QStringLiteral("quorvel-offline-voice-%1-%2.wav").arg(processId).arg(wallClockNs);
}

OfflineVoiceSynthesis::OfflineVoiceSynthesis(Scheduler& scheduler, const VoicePackFiles& files,
                                             Request request, DoneFn done)
    : m_scheduler(scheduler),
      m_outputPath(std::move(request.outputPath)),
      m_input(request.text.toUtf8()),
      m_timeoutMs(request.timeoutMs),
      m_done(std::move(done)) {
    // Counts only the text's bytes, taken before the line feed is appended; onStarted writes
    // exactly this many, and onError compares m_written with it to tell which of the two writes
    // failed.
    m_textBytes = m_input.size();
    m_input.append('\n');

    // Parented to the run so it is destroyed with it, unless stopChild detaches it to outlive a
    // child that is still exiting.
    m_process = new QProcess(this);
    m_process->setProgram(files.program);
    m_process->setArguments({
        QStringLiteral("--model"),
        files.model,
        QStringLiteral("--config"),
        files.modelConfig,
        QStringLiteral("--output_file"),
        QDir::toNativeSeparators(m_outputPath),
        QStringLiteral("--length_scale"),
        lengthScaleText(request.ratePercent),
        QStringLiteral("--espeak_data"),
        files.phonemeData,
        QStringLiteral("--tashkeel_model"),
        files.diacriticsModel,
    });
    // The program's standard output is discarded: the clip comes back only through the output
    // file.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::started, this, [this]() { onStarted(); });
    // Running total of bytes the child has accepted on its standard input, read by the WriteError
    // case.
    connect(m_process, &QProcess::bytesWritten, this, [this](qint64 bytes) { m_written += bytes; });
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this]() { m_standardError += m_process->readAllStandardError(); });
    connect(m_process, &QProcess::errorOccurred, this, [this]() { onError(); });
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                onFinished(exitCode, status == QProcess::CrashExit);
            });
}

OfflineVoiceSynthesis::~OfflineVoiceSynthesis() {
    // A run that has answered has already cancelled its timer and handed its process to stopChild
    // or deleteLater.
    if (m_finished) return;
    m_scheduler.cancel(m_timeout);
    stopChild();
}

void OfflineVoiceSynthesis::start() {
    // The id is cleared before finish() so it does not cancel a timer that has already fired; a
    // time-out kills the child and removes its file.
    m_timeout = m_scheduler.singleShot(m_timeoutMs, [this]() {
        m_timeout = 0;
        finish(BridgeReply::failure(QStringLiteral("Offline voice engine timed out.")), true);
    });
    // ReadWrite opens standard input for onStarted; a program that cannot start reports
    // FailedToStart through errorOccurred.
    m_process->start(QIODevice::ReadWrite);
}

void OfflineVoiceSynthesis::onStarted() {
    if (m_finished) return;
    if (!m_process->isWritable()) {
        finish(BridgeReply::failure(QStringLiteral("Offline voice engine stdin unavailable.")),
               true);
        return;
    }
    if (m_process->write(m_input.constData(), m_textBytes) != m_textBytes) {
        finish(
            BridgeReply::failure(QStringLiteral("Failed writing text to offline voice engine: ") +
                                 m_process->errorString()),
            true);
        return;
    }
    if (m_process->write("\n", 1) != 1) {
        finish(BridgeReply::failure(QStringLiteral("Failed finalizing offline voice text input: ") +
                                    m_process->errorString()),
               true);
        return;
    }
    // Closing standard input gives the program end of input, which it needs before it synthesizes
    // and exits.
    m_process->closeWriteChannel();
}

void OfflineVoiceSynthesis::onError() {
    if (m_finished) return;
    const QString error = m_process->errorString();
    switch (m_process->error()) {
        // No child is running, so the process object is only deleted later, not killed.
        case QProcess::FailedToStart:
            finish(BridgeReply::failure(QStringLiteral("Failed starting offline voice engine: ") +
                                        error),
                   false);
            return;
        case QProcess::WriteError:
            // The text goes first, the line feed after it: what was written tells which failed.
            finish(
                BridgeReply::failure(
                    m_written < m_textBytes
                        ? QStringLiteral("Failed writing text to offline voice engine: ") + error
                        : QStringLiteral("Failed finalizing offline voice text input: ") + error),
                true);
            return;
        case QProcess::Crashed:
            // finished() follows and reports it as a non-zero exit.
            return;
        case QProcess::Timedout:
            // Only blocking waits time out; the engine never waits.
            return;
        case QProcess::ReadError:
        case QProcess::UnknownError:
            finish(BridgeReply::failure(QStringLiteral("Offline voice engine process failed: ") +
                                        error),
                   true);
            return;
    }
}

void OfflineVoiceSynthesis::onFinished(int exitCode, bool crashed) {
    if (m_finished) return;
    // Drains what standard error still holds before deciding, so the failure text carries the
    // program's last words.
    m_standardError += m_process->readAllStandardError();

    if (crashed || exitCode != 0) {
        // A failed run may have left a partial file behind.
        QFile::remove(m_outputPath);
        // Empty or whitespace-only standard error falls back to the generic exit-status text.
        const QString reason = QString::fromUtf8(m_standardError).trimmed();
        finish(BridgeReply::failure(
                   reason.isEmpty()
                       ? QStringLiteral("Offline voice engine returned a non-zero exit status.")
                       : QStringLiteral("Offline voice engine error: ") + reason),
               false);
        return;
    }

    QFile file(m_outputPath);
    if (!file.open(QIODevice::ReadOnly)) {
        finish(BridgeReply::failure(QStringLiteral("Failed reading offline voice output audio: ") +
                                    file.errorString()),
               false);
        return;
    }
    const QByteArray audio = file.readAll();
    file.close();
    // The file is removed as soon as it is read, so no answer leaves a clip on disk.
    file.remove();
    if (audio.isEmpty()) {
        finish(BridgeReply::failure(QStringLiteral("Offline voice engine returned empty audio.")),
               false);
        return;
    }
    Json result = Json::object();
    result["audioBase64"] = audio.toBase64().toStdString();
    result["mimeType"] = toStdString(kMimeType);
    finish(BridgeReply::success(std::move(result)), false);
}

void OfflineVoiceSynthesis::finish(BridgeReply reply, bool stopChildProcess) {
    if (m_finished) return;
    // Set first, so signals or a time-out arriving during the cleanup below return at once.
    m_finished = true;
    if (m_timeout) m_scheduler.cancel(m_timeout);
    m_timeout = 0;
    if (!reply.ok)
        qCWarning(lcVoiceGuidance).noquote() << "offline voice engine failed:" << reply.error;
    if (stopChildProcess) {
        stopChild();
    } else {
        // Without stopping the child, its remaining signals must not reach this run again; the
        // object goes on the next event-loop turn.
        disconnect(m_process, nullptr, this, nullptr);
        m_process->deleteLater();
    }
    // Moved to a local first: the callback may destroy this run, and the callable must stay alive
    // while it runs; the destructor then returns early because m_finished is set.
    DoneFn done = std::move(m_done);
    if (done) done(std::move(reply));
}

void OfflineVoiceSynthesis::stopChild() {
    QProcess* process = m_process;
    const QString outputPath = m_outputPath;
    // The process's later signals must not reach this run, which may be destroyed before the child
    // exits.
    disconnect(process, nullptr, this, nullptr);
    QFile::remove(outputPath);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The process object lives on until the child is gone, so it is reaped without waiting here.
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, [process, outputPath]() {
        // Removes the file again, in case the program wrote it on its way out.
        QFile::remove(outputPath);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError e) {
                         // A program that never started emits no finished(), so this is the only
                         // place that deletes it.
                         if (e == QProcess::FailedToStart) process->deleteLater();
                     });
    process->kill();
}

}  // namespace quorvel::host
