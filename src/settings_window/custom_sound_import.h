#pragma once

#include "guidance/sound_backend.h"
#include "host/clock.h"
#include "host/window_system.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

// The custom reminder sound import of the Sound tab: checks a chosen audio file (type, size,
// duration) and turns it into a data URL the preferences keep.
namespace quorvel::settings_window {

inline constexpr qint64 kCustomSoundMaxBytes = 2'097'152;
inline constexpr double kCustomSoundMaxSeconds = 20;
inline constexpr qint64 kCustomSoundDurationTimeoutMs = 10'000;
inline constexpr qsizetype kCustomSoundFileNameMaxCharacters = 160;

struct ImportedSound {
    QString dataUrl;   // "data:audio/...;base64,..."
    QString fileName;  // trimmed, at most 160 characters
    double durationSeconds = 0;
    qint64 sizeBytes = 0;
};

// A file size as the notes show it: "30 KB" below 1 MiB (at least 1 KB), else "2.00 MB".
QString sizeText(qint64 bytes);

// The file is taken for audio: its media type starts with "audio/", or its name ends with .aac,
// .m4a, .mp3, .oga, .ogg or .wav (any case).
bool isAcceptedAudioType(const QString& mediaType, const QString& fileName);

// The note after a successful import: Loaded "ding.wav" (1.2s, 30 KB).
QString importedSoundNote(const ImportedSound& sound);
// The note after a failed import.
QString uploadFailedNote(const QString& error);

class CustomSoundImport : public QObject {
public:
    // Reads the duration in seconds of the audio file at `path` and answers once, later or at
    // once; a failure means the file could not be loaded as audio.
    using DurationReader =
        std::function<void(const QString& path, std::function<void(host::Result<double>)>)>;
    using Done = std::function<void(host::Result<ImportedSound>)>;

    // `reader` empty: the duration comes from the platform's audio decoder over the file's bytes
    // (at most 2 MiB, read at once), which decodes away from the UI thread and is released as
    // soon as it answered, failed or timed out.
    explicit CustomSoundImport(host::Scheduler& scheduler, DurationReader reader = {},
                               QObject* parent = nullptr);
    ~CustomSoundImport() override;

    // Checks the file at `path` and calls `done` once with the sound, or with the reason it was
    // refused (the text that follows "Upload failed: "). `mediaType` is what the file chooser
    // reports, may be empty. An empty path is no choice: nothing happens and `done` is not called.
    // Failures found before the duration is read answer before this returns. Every failure is
    // logged. Imports pending when this object goes away never answer.
    void import(const QString& path, const QString& mediaType, Done done);

    // Imports waiting for their duration.
    int pendingImports() const { return static_cast<int>(m_pending.size()); }

private:
    struct Pending {
        QString path;
        QString mediaType;
        QString fileName;
        Done done;
        host::TimerId timer = 0;
        quint64 probeId = 0;  // the default reader's job, 0 with a custom reader
    };

    void durationRead(quint64 id, const host::Result<double>& duration);
    void durationTimedOut(quint64 id);
    void finish(Pending pending, double durationSeconds);
    static void fail(const Done& done, const QString& error);

    host::Scheduler& m_scheduler;
    DurationReader m_reader;
    std::unique_ptr<guidance::AudioDurationProbe> m_probe;
    quint64 m_nextId = 1;
    std::map<quint64, Pending> m_pending;
    // Cleared on destruction, so an answer from a reader that outlives this object is dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quorvel::settings_window
