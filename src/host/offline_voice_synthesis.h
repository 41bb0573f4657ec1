#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/voice_pack_layout.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QProcess;

namespace quorvel::host {

// The program's length scale for a rate percent: 100 / r in single precision with r clamped to
// 60..140, the result clamped to 0.6..1.8, written with three decimals ("1.042" for 96).
QString lengthScaleText(qint32 ratePercent);

// "quorvel-offline-voice-{processId}-{wallClockNs}.wav".
QString offlineVoiceOutputFileName(qint64 processId, qint64 wallClockNs);

// One run of the offline voice program: the text goes to its standard input, the clip comes back
// from the WAV file it writes. The run answers once, with the clip in base64 or a failure text,
// when the program has exited, failed or timed out; the output file is gone by then.
class OfflineVoiceSynthesis final : public QObject {
public:
    using DoneFn = std::function<void(BridgeReply)>;

    struct Request {
        QString text;  // trimmed, not empty
        qint32 ratePercent = 100;
        QString outputPath;
        qint64 timeoutMs = 60000;
    };

    // `scheduler` arms the time-out and must outlive the run.
    OfflineVoiceSynthesis(Scheduler& scheduler, const VoicePackFiles& files, Request request,
                          DoneFn done);
    // A run that has not answered stops its program and removes its output file; it never
    // answers then.
    ~OfflineVoiceSynthesis() override;

    // Starts the program; may answer before it returns when the program cannot start.
    void start();

    const QString& outputPath() const { return m_outputPath; }

private:
    void onStarted();
    void onError();
    void onFinished(int exitCode, bool crashed);
    // Answers with `reply`; when `stopChild`, the program is killed and its output file removed
    // (again once the program is gone, in case it wrote on the way out).
    void finish(BridgeReply reply, bool stopChild);
    void stopChild();

    Scheduler& m_scheduler;
    QProcess* m_process = nullptr;
    QString m_outputPath;
    QByteArray m_input;  // the trimmed text in UTF-8, then the line feed
    qint64 m_textBytes = 0;
    qint64 m_written = 0;
    QByteArray m_standardError;
    qint64 m_timeoutMs = 0;
    TimerId m_timeout = 0;
    DoneFn m_done;
    bool m_finished = false;
};

}  // namespace quorvel::host
