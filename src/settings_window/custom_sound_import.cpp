/*
 * Checks a chosen audio file for the custom reminder sound in stages and hands back a base64 data
 * URL. import() runs the cheap checks synchronously and fails at once if one fails: type by media
 * type or file ending, regular file, size cap. Otherwise it stores a Pending entry under a fresh
 * id, arms a timeout on the scheduler, and asks either the injected reader or a lazily made
 * duration probe for the length. Whichever of durationRead or durationTimedOut finds the id first
 * removes it, so each import answers once. finish then reads the bytes, picks the media type and
 * builds the data URL.
 */
#include "settings_window/custom_sound_import.h"

#include "guidance/sound_backend.h"
#include "host/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::settings_window {

namespace {

// Compared against the trimmed, lowercased file name, so "Ding.MP3" matches ".mp3".
constexpr std::array<const char*, 6> kAudioEndings = {".aac", ".m4a", ".mp3",
                                                      ".oga", ".ogg", ".wav"};

constexpr char kUnsupportedType[] = "Use a supported audio file (.mp3, .wav, .ogg, .m4a, .aac).";
constexpr char kTooLarge[] = "File is too large. Limit is 2.00 MB.";
constexpr char kNotAudio[] = "The selected file is not a supported audio format.";
constexpr char kTimedOut[] = "Reading the selected audio file timed out.";
constexpr char kNoDuration[] = "Could not read the selected audio duration.";
constexpr char kTooLong[] = "Audio is too long. Limit is 20 seconds.";
constexpr char kUnreadable[] = "Unable to read the selected audio file.";
constexpr char kEmpty[] = "Failed to read the audio file.";
constexpr char kNotDecodedAsAudio[] = "The selected file was not decoded as audio.";

// The first `max` characters of `text`, a surrogate pair counting as one character.
QString firstCharacters(const QString& text, qsizetype max) {
    // A low surrogate right after a high one is skipped, so a pair counts once. Example with max 1
    // and an emoji pair followed by "a": i=0 counts the emoji (seen 1), i=1 is skipped, i=2 finds
    // seen == max and returns left(2), the whole emoji.
    qsizetype seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        // The cut is made only where a new character starts, never between the halves of a pair.
        if (seen == max) return text.left(i);
        ++seen;
    }
    return text;
}

// The file name as the preferences keep it.
QString cleanFileName(const QString& name) {
    QString cut = firstCharacters(name.trimmed(), kCustomSoundFileNameMaxCharacters);
    while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
    return cut;
}

}  // namespace

QString sizeText(qint64 bytes) {
    // Below 1 MiB, kilobytes are rounded half up with a floor of 1: 30720 bytes gives 30 KB, 1536
    // gives 2 KB, and 100 bytes rounds to 0 and shows as 1 KB.
    if (bytes < 1'048'576) {
        const auto kilobytes =
            static_cast<qint64>(std::floor(static_cast<double>(bytes) / 1024 + 0.5));
        return QString::number(std::max<qint64>(1, kilobytes)) + QStringLiteral(" KB");
    }
    // From 1 MiB up, two decimals: 1048576 bytes gives "1.00 MB" and 2097152 gives "2.00 MB".
    return QString::number(static_cast<double>(bytes) / 1'048'576, 'f', 2) + QStringLiteral(" MB");
}

bool isAcceptedAudioType(const QString& mediaType, const QString& fileName) {
    // An "audio/" media type is enough whatever the name; the file ending is only consulted when
    // the type is empty or something else.
    if (mediaType.trimmed().startsWith(QLatin1String("audio/"), Qt::CaseInsensitive)) return true;
    const QString name = fileName.trimmed().toLower();
    return std::any_of(kAudioEndings.begin(), kAudioEndings.end(),
                       [&](const char* ending) { return name.endsWith(QLatin1String(ending)); });
}

QString importedSoundNote(const ImportedSound& sound) {
    return QStringLiteral("Loaded \"%1\" (%2s, %3).")
        .arg(sound.fileName, QString::number(sound.durationSeconds, 'f', 1),
             sizeText(sound.sizeBytes));
}

QString uploadFailedNote(const QString& error) {
    return QStringLiteral("Upload failed: ") + error;
}

// ---- the import ---------------------------------------------------------------------------

CustomSoundImport::CustomSoundImport(host::Scheduler& scheduler, DurationReader reader,
                                     QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_reader(std::move(reader)) {
}

CustomSoundImport::~CustomSoundImport() {
    *m_alive = false;
    for (const auto& [id, pending] : m_pending) m_scheduler.cancel(pending.timer);
    m_pending.clear();
}

void CustomSoundImport::fail(const Done& done, const QString& error) {
    qCWarning(lcSettings).noquote() << "custom reminder upload failed:" << error;
    done(host::Result<ImportedSound>::failure(error));
}

void CustomSoundImport::import(const QString& path, const QString& mediaType, Done done) {
    // An empty path or an empty callback returns without logging or answering.
    if (path.isEmpty() || !done) return;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // The type check runs first, so a non-audio file of any size reports the unsupported-type
    // message rather than the size one.
    if (!isAcceptedAudioType(mediaType, fileName)) {
        fail(done, QString::fromLatin1(kUnsupportedType));
        return;
    }
    if (!info.isFile()) {
        fail(done, QString::fromLatin1(kUnreadable));
        return;
    }
    // Exactly kCustomSoundMaxBytes (2097152 bytes) passes; one byte more fails.
    if (info.size() > kCustomSoundMaxBytes) {
        fail(done, QString::fromLatin1(kTooLarge));
        return;
    }

    // Ids start at 1 and only grow, so a late answer for a finished import can never match a newer
    // one.
    const quint64 id = m_nextId++;
    Pending& pending = m_pending[id];
    pending.path = path;
    pending.mediaType = mediaType;
    pending.fileName = fileName;
    pending.done = std::move(done);
    // The timer captures `this`. The destructor cancels every pending timer, so none fires after
    // the object is gone.
    pending.timer =
        m_scheduler.singleShot(kCustomSoundDurationTimeoutMs, [this, id] { durationTimedOut(id); });

    // The answer holds its own copy of the shared alive flag. The destructor clears that flag, so
    // a reader answering after destruction does nothing.
    auto answer = [this, alive = m_alive, id](host::Result<double> duration) {
        if (*alive) durationRead(id, duration);
    };
    if (m_reader) {
        // A custom reader may answer before this returns. durationRead then has already removed
        // the entry by the time import() ends.
        m_reader(path, std::move(answer));
        return;
    }
    // The platform's decoder is loaded with the first import, not with the Sound tab.
    if (!m_probe) m_probe = guidance::makeDurationProbe(guidance::processSoundModule());
    const quint64 probeId = m_probe->start(path, std::move(answer));
    // The job answers from the event loop, so the import is still waiting here.
    if (const auto it = m_pending.find(id); it != m_pending.end()) it->second.probeId = probeId;
}

void CustomSoundImport::durationRead(quint64 id, const host::Result<double>& duration) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;  // timed out before the answer came
    // The entry leaves the map before any callback runs, so the timeout can no longer find it and
    // `done` is called only here.
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    m_scheduler.cancel(pending.timer);

    if (!duration) {
        qCWarning(lcSettings).noquote() << "custom reminder sound did not load:" << duration.error;
        fail(pending.done, QString::fromLatin1(kNotAudio));
        return;
    }
    const double seconds = *duration.value;
    // NaN, infinity, zero and negative durations all give the no-duration message.
    if (!std::isfinite(seconds) || seconds <= 0) {
        fail(pending.done, QString::fromLatin1(kNoDuration));
        return;
    }
    // Exactly 20 seconds passes; 20.01 fails.
    if (seconds > kCustomSoundMaxSeconds) {
        fail(pending.done, QString::fromLatin1(kTooLong));
        return;
    }
    finish(std::move(pending), seconds);
}

void CustomSoundImport::durationTimedOut(quint64 id) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    // probeId 0 means a custom reader is in use or the job was not yet recorded; only a
    // default-probe job is cancelled.
    if (m_probe && pending.probeId != 0) m_probe->cancel(pending.probeId);
    fail(pending.done, QString::fromLatin1(kTimedOut));
}

void CustomSoundImport::finish(Pending pending, double durationSeconds) {
    QFile file(pending.path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(pending.done, QString::fromLatin1(kUnreadable));
        return;
    }
    const QByteArray bytes = file.readAll();
    // A read error can leave partial bytes, so the error state is checked rather than trusting
    // what was read.
    if (file.error() != QFileDevice::NoError) {
        fail(pending.done, QString::fromLatin1(kUnreadable));
        return;
    }
    // An empty file passes the size check, so it is caught here.
    if (bytes.isEmpty()) {
        fail(pending.done, QString::fromLatin1(kEmpty));
        return;
    }
    // The chooser's media type is preferred, lowercased. When it is empty, the type is guessed
    // from the path and the bytes.
    QString type = pending.mediaType.trimmed().toLower();
    if (type.isEmpty()) {
        type = QMimeDatabase().mimeTypeForFileNameAndData(pending.path, bytes).name();
    }
    const QString dataUrl = (QStringLiteral("data:") + type + QStringLiteral(";base64,") +
                             QString::fromLatin1(bytes.toBase64()))
                                .trimmed();
    // Example: a file named "a.ogg" reported as "video/ogg" passes the ending check, but its URL
    // starts "data:video/" and fails here.
    if (!dataUrl.startsWith(QLatin1String("data:audio/"))) {
        fail(pending.done, QString::fromLatin1(kNotDecodedAsAudio));
        return;
    }
    ImportedSound sound;
    sound.dataUrl = dataUrl;
    sound.fileName = cleanFileName(pending.fileName);
    sound.durationSeconds = durationSeconds;
    // The size is the number of bytes actually read, not the size QFileInfo reported at the start.
    sound.sizeBytes = bytes.size();
    pending.done(host::Result<ImportedSound>::of(std::move(sound)));
}

}  // namespace quorvel::settings_window
