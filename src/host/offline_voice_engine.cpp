#include "host/offline_voice_engine.h"

#include "host/app_identity.h"
#include "host/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace quorvel::host {

namespace {

constexpr std::array<VoicePackModel, 7> kVoicePackModels = {{
    {"aurora", "en_US-amy-medium"},
    {"atlas", "en_US-ryan-high"},
    {"sage", "en_US-lessac-high"},
    {"luna", "en_US-ljspeech-high"},
    {"ivy", "en_US-hfc_female-medium"},
    {"oak", "en_US-hfc_male-medium"},
    {"cora", "en_GB-cori-high"},
}};

// The pack's runtime as each platform's release of the program lays it out. Models are the same
// everywhere.
#ifdef Q_OS_WIN
constexpr std::array<RuntimeResource, 7> kRuntime = {{
    {"tts/piper/piper.exe", RuntimeRole::Program},
    {"tts/piper/onnxruntime.dll", RuntimeRole::Library},
    {"tts/piper/onnxruntime_providers_shared.dll", RuntimeRole::Library},
    {"tts/piper/piper_phonemize.dll", RuntimeRole::Library},
    {"tts/piper/espeak-ng.dll", RuntimeRole::Library},
    {"tts/piper/libtashkeel_model.ort", RuntimeRole::DiacriticsModel},
    {"tts/piper/espeak-ng-data", RuntimeRole::PhonemeData},
}};
#else
constexpr std::array<RuntimeResource, 6> kRuntime = {{
    {"tts/piper/piper", RuntimeRole::Program},
    {"tts/piper/libonnxruntime.so.1.14.1", RuntimeRole::Library},
    {"tts/piper/libpiper_phonemize.so.1", RuntimeRole::Library},
    {"tts/piper/libespeak-ng.so.1", RuntimeRole::Library},
    {"tts/piper/libtashkeel_model.ort", RuntimeRole::DiacriticsModel},
    {"tts/piper/espeak-ng-data", RuntimeRole::PhonemeData},
}};
#endif

const QString kMimeType = QStringLiteral("audio/wav");

// The path's components for telling two candidates apart: separators, repeated separators and
// "." steps do not count; ".." does.
QStringList pathComponents(const QString& path) {
    const QString normal = QDir::fromNativeSeparators(path);
    QStringList parts;
    if (normal.startsWith(QLatin1Char('/'))) parts << QStringLiteral("/");
    for (const QString& part : normal.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".")) parts << part;
    }
    return parts;
}

QString joinPath(const QString& root, const QString& relative) {
    QString base = QDir::fromNativeSeparators(root);
    while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (base.isEmpty()) return relative;
    if (base.endsWith(QLatin1Char('/'))) return base + relative;
    return base + QLatin1Char('/') + relative;
}

template <typename T>
std::optional<T> valueOf(const std::function<Result<T>()>& source) {
    if (!source) return std::nullopt;
    Result<T> result = source();
    return result.value;
}

Result<QString> failure(const QString& message) {
    return Result<QString>::failure(message);
}

qint64 systemWallClockNs() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return std::max<qint64>(ns, 0);
}

}  // namespace

// ---- Tables and pure helpers -------------------------------------------------------------------

std::span<const VoicePackModel> voicePackModels() {
    return kVoicePackModels;
}

QString voiceModelForPack(const QString& voicePack) {
    const QString id = voicePack.trimmed();
    for (const VoicePackModel& entry : kVoicePackModels) {
        if (id == QLatin1String(entry.voicePack)) return QString::fromLatin1(entry.modelName);
    }
    return QString::fromLatin1(kVoicePackModels.front().modelName);
}

std::span<const RuntimeResource> runtimeResources() {
    return kRuntime;
}

QString runtimeResourcePath(RuntimeRole role) {
    for (const RuntimeResource& entry : kRuntime) {
        if (entry.role == role) return QString::fromLatin1(entry.relativePath);
    }
    return {};
}

QString voiceModelPath(const QString& modelName) {
    return QStringLiteral("tts/models/") + modelName + QStringLiteral(".onnx");
}

QString voiceModelConfigPath(const QString& modelName) {
    return voiceModelPath(modelName) + QStringLiteral(".json");
}

QString lengthScaleText(qint32 ratePercent) {
    const float rate = static_cast<float>(std::clamp<qint32>(ratePercent, 60, 140));
    const float scale = std::clamp(100.0f / rate, 0.6f, 1.8f);
    return QString::number(static_cast<double>(scale), 'f', 3);
}

QString offlineVoiceOutputFileName(qint64 processId, qint64 wallClockNs) {
    return QStringLiteral("quorvel-offline-voice-%1-%2.wav").arg(processId).arg(wallClockNs);
}

QStringList resourceCandidates(const CandidateRoots& roots, const QString& relativePath) {
    QStringList candidates;
    if (roots.voicePackFolder) candidates << joinPath(*roots.voicePackFolder, relativePath);
    if (roots.resourceFolder) candidates << joinPath(*roots.resourceFolder, relativePath);
    const QString resourcesRelative = QStringLiteral("resources/") + relativePath;
    QString sourceFolderName;
    if (!roots.buildSourceFolder.isEmpty()) {
        candidates << joinPath(roots.buildSourceFolder, resourcesRelative);
        sourceFolderName =
            QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(roots.buildSourceFolder)))
                .fileName();
    }
    if (roots.workingDirectory) {
        if (!sourceFolderName.isEmpty()) {
            candidates << joinPath(*roots.workingDirectory,
                                   sourceFolderName + QLatin1Char('/') + resourcesRelative);
        }
        candidates << joinPath(*roots.workingDirectory, resourcesRelative);
    }

    QStringList unique;
    QList<QStringList> seen;
    for (const QString& candidate : candidates) {
        const QStringList parts = pathComponents(candidate);
        if (seen.contains(parts)) continue;
        seen << parts;
        unique << QDir::toNativeSeparators(candidate);
    }
    return unique;
}

OfflineVoiceConfig defaultOfflineVoiceConfig() {
    OfflineVoiceConfig config;
    config.appDataFolder = []() {
        const QString folder = appDataFolder();
        if (folder.isEmpty()) {
            return failure(QStringLiteral("the application-data folder could not be resolved"));
        }
        return Result<QString>::of(folder + QStringLiteral("/quorvel"));
    };
    config.resourceFolder = []() {
        if (!QCoreApplication::instance()) {
            return failure(QStringLiteral("the application's folder is not known yet"));
        }
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (exeDir.isEmpty()) {
            return failure(QStringLiteral("the application's folder could not be resolved"));
        }
#ifdef Q_OS_WIN
        return Result<QString>::of(exeDir);
#else
        return Result<QString>::of(QDir::cleanPath(exeDir + QStringLiteral("/../share/quorvel")));
#endif
    };
    config.buildSourceFolder = QStringLiteral(QUORVEL_SOURCE_DIR_STRING);
    config.workingDirectory = []() {
        const QString cwd = QDir::currentPath();
        if (cwd.isEmpty()) return failure(QStringLiteral("the working directory is unreadable"));
        return Result<QString>::of(cwd);
    };
    config.tempFolder = QDir::tempPath();
    config.wallClockNs = systemWallClockNs;
    return config;
}

// ---- The engine --------------------------------------------------------------------------------

struct OfflineVoiceEngine::Job {
    QProcess* process = nullptr;
    QString outputPath;
    QByteArray input;  // the trimmed text in UTF-8, then the line feed
    qint64 textBytes = 0;
    qint64 written = 0;
    QByteArray standardError;
    TimerId timeout = 0;
    CommandBridge::ReplyFn reply;
};

OfflineVoiceEngine::OfflineVoiceEngine(Scheduler& scheduler, OfflineVoiceConfig config,
                                       QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_config(std::move(config)) {}

OfflineVoiceEngine::~OfflineVoiceEngine() {
    auto jobs = std::move(m_jobs);
    for (auto& [id, job] : jobs) {
        m_scheduler.cancel(job->timeout);
        stopChild(job->process, job->outputPath);
    }
}

void OfflineVoiceEngine::registerCommands(CommandBridge& bridge) {
    QPointer<OfflineVoiceEngine> self(this);
    const QString gone =
        QStringLiteral("Offline voice engine process failed: the engine has stopped");
    bridge.registerCommand(
        QStringLiteral("synthesize_offline_voice_guidance"),
        {{QStringLiteral("text"), ArgType::Text},
         {QStringLiteral("voicePack"), ArgType::Text},
         {QStringLiteral("ratePercent"), ArgType::WholeNumber32}},
        [self, gone](const Json& args, CommandBridge::ReplyFn reply) {
            if (!self) {
                reply(BridgeReply::failure(gone));
                return;
            }
            self->synthesize(toQString(args.at("text").get<std::string>()),
                             toQString(args.at("voicePack").get<std::string>()),
                             args.at("ratePercent").get<qint32>(), std::move(reply));
        },
        /*readOnlyAllowed=*/false, Queueing::InBackground);

    bridge.registerCommand(QStringLiteral("get_offline_voice_pack_status"), {},
                           [self, gone](const Json&, CommandBridge::ReplyFn reply) {
                               reply(self ? self->packStatus() : BridgeReply::failure(gone));
                           });
}

Result<QString> OfflineVoiceEngine::resolveVoicePackFolder() const {
    const Result<QString> base = m_config.appDataFolder
                                     ? m_config.appDataFolder()
                                     : failure(QStringLiteral("no application-data folder"));
    if (!base) return failure(QStringLiteral("Failed resolving app data directory: ") + base.error);
    const QString folder = *base.value;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) {
        return failure(QStringLiteral("Failed creating offline voice pack folder: ") +
                       QString::fromLocal8Bit(error.message()));
    }
    return Result<QString>::of(folder);
}

CandidateRoots OfflineVoiceEngine::candidateRoots() const {
    CandidateRoots roots;
    roots.voicePackFolder = resolveVoicePackFolder().value;
    roots.resourceFolder = valueOf(m_config.resourceFolder);
    roots.buildSourceFolder = m_config.buildSourceFolder;
    roots.workingDirectory = valueOf(m_config.workingDirectory);
    return roots;
}

Result<QString> OfflineVoiceEngine::findResource(const CandidateRoots& roots,
                                                 const QString& relativePath, bool folder) const {
    const QStringList candidates = resourceCandidates(roots, relativePath);
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (folder ? info.isDir() : info.isFile()) return Result<QString>::of(candidate);
    }
    return failure(QStringLiteral("Offline voice resource missing. Looked in: ") +
                   candidates.join(QStringLiteral(" | ")));
}

Result<QString> OfflineVoiceEngine::checkRuntime(const CandidateRoots& roots) const {
    for (const RuntimeResource& entry : kRuntime) {
        const Result<QString> found =
            findResource(roots, QString::fromLatin1(entry.relativePath), entry.isFolder());
        if (!found) return found;
    }
    return Result<QString>::of(QString());
}

BridgeReply OfflineVoiceEngine::packStatus() const {
    const Result<QString> folder = resolveVoicePackFolder();
    if (!folder) return BridgeReply::failure(folder.error);
    CandidateRoots roots = candidateRoots();
    roots.voicePackFolder = folder.value;

    bool installed = false;
    if (checkRuntime(roots)) {
        for (const VoicePackModel& entry : kVoicePackModels) {
            const QString model = QString::fromLatin1(entry.modelName);
            if (findResource(roots, voiceModelPath(model), false) &&
                findResource(roots, voiceModelConfigPath(model), false)) {
                installed = true;
                break;
            }
        }
    }
    Json result = Json::object();
    result["installDir"] = toStdString(QDir::toNativeSeparators(*folder.value));
    result["installed"] = installed;
    return BridgeReply::success(std::move(result));
}

QString OfflineVoiceEngine::nextOutputPath() const {
    const qint64 pid = QCoreApplication::applicationPid();
    qint64 ns = m_config.wallClockNs ? std::max<qint64>(m_config.wallClockNs(), 0) : 0;
    const QString folder = m_config.tempFolder.isEmpty() ? QDir::tempPath() : m_config.tempFolder;
    // Two syntheses started within one tick of a coarse clock still get files of their own.
    for (;;) {
        const QString path = QDir(folder).filePath(offlineVoiceOutputFileName(pid, ns));
        const bool taken = QFileInfo::exists(path) ||
                           std::any_of(m_jobs.begin(), m_jobs.end(), [&](const auto& entry) {
                               return entry.second->outputPath == path;
                           });
        if (!taken) return path;
        ++ns;
    }
}

void OfflineVoiceEngine::synthesize(const QString& text, const QString& voicePack,
                                    qint32 ratePercent, CommandBridge::ReplyFn reply) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        reply(BridgeReply::failure(QStringLiteral("Offline voice synthesis received empty text.")));
        return;
    }

    const CandidateRoots roots = candidateRoots();
    if (const Result<QString> runtime = checkRuntime(roots); !runtime) {
        reply(BridgeReply::failure(runtime.error));
        return;
    }
    const Result<QString> program =
        findResource(roots, runtimeResourcePath(RuntimeRole::Program), false);
    const Result<QString> phonemeData =
        program ? findResource(roots, runtimeResourcePath(RuntimeRole::PhonemeData), true)
                : program;
    const Result<QString> diacritics =
        phonemeData ? findResource(roots, runtimeResourcePath(RuntimeRole::DiacriticsModel), false)
                    : phonemeData;
    if (!diacritics) {
        reply(BridgeReply::failure(diacritics.error));
        return;
    }
    const QString modelName = voiceModelForPack(voicePack);
    const Result<QString> model = findResource(roots, voiceModelPath(modelName), false);
    const Result<QString> modelConfig =
        model ? findResource(roots, voiceModelConfigPath(modelName), false) : model;
    if (!modelConfig) {
        reply(BridgeReply::failure(modelConfig.error));
        return;
    }

    const quint64 id = m_nextJobId++;
    auto job = std::make_unique<Job>();
    job->outputPath = nextOutputPath();
    job->input = trimmed.toUtf8();
    job->textBytes = job->input.size();
    job->input.append('\n');
    job->reply = std::move(reply);

    auto* process = new QProcess(this);
    job->process = process;
    process->setProgram(*program.value);
    process->setArguments({
        QStringLiteral("--model"),
        *model.value,
        QStringLiteral("--config"),
        *modelConfig.value,
        QStringLiteral("--output_file"),
        QDir::toNativeSeparators(job->outputPath),
        QStringLiteral("--length_scale"),
        lengthScaleText(ratePercent),
        QStringLiteral("--espeak_data"),
        *phonemeData.value,
        QStringLiteral("--tashkeel_model"),
        *diacritics.value,
    });
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::started, this, [this, id]() { onStarted(id); });
    connect(process, &QProcess::bytesWritten, this,
            [this, id](qint64 bytes) { onBytesWritten(id, bytes); });
    connect(process, &QProcess::readyReadStandardError, this, [this, id]() {
        if (auto it = m_jobs.find(id); it != m_jobs.end()) {
            it->second->standardError += it->second->process->readAllStandardError();
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, id]() { onError(id); });
    connect(process, &QProcess::finished, this,
            [this, id](int exitCode, QProcess::ExitStatus status) {
                onFinished(id, exitCode, status == QProcess::CrashExit);
            });

    job->timeout = m_scheduler.singleShot(m_config.timeoutMs, [this, id]() { onTimeout(id); });
    m_jobs.emplace(id, std::move(job));
    process->start(QIODevice::ReadWrite);
}

void OfflineVoiceEngine::onStarted(quint64 id) {
    const auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return;
    Job& job = *it->second;
    QProcess* process = job.process;
    if (!process->isWritable()) {
        finish(id, BridgeReply::failure(QStringLiteral("Offline voice engine stdin unavailable.")),
               true);
        return;
    }
    if (process->write(job.input.constData(), job.textBytes) != job.textBytes) {
        finish(
            id,
            BridgeReply::failure(QStringLiteral("Failed writing text to offline voice engine: ") +
                                 process->errorString()),
            true);
        return;
    }
    if (process->write("\n", 1) != 1) {
        finish(id,
               BridgeReply::failure(QStringLiteral("Failed finalizing offline voice text input: ") +
                                    process->errorString()),
               true);
        return;
    }
    process->closeWriteChannel();
}

void OfflineVoiceEngine::onBytesWritten(quint64 id, qint64 bytes) {
    if (auto it = m_jobs.find(id); it != m_jobs.end()) it->second->written += bytes;
}

void OfflineVoiceEngine::onError(quint64 id) {
    const auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return;
    Job& job = *it->second;
    const QString error = job.process->errorString();
    switch (job.process->error()) {
        case QProcess::FailedToStart:
            finish(id,
                   BridgeReply::failure(QStringLiteral("Failed starting offline voice engine: ") +
                                        error),
                   false);
            return;
        case QProcess::WriteError:
            // The text goes first, the line feed after it: what was written tells which failed.
            finish(
                id,
                BridgeReply::failure(
                    job.written < job.textBytes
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
            finish(id,
                   BridgeReply::failure(QStringLiteral("Offline voice engine process failed: ") +
                                        error),
                   true);
            return;
    }
}

void OfflineVoiceEngine::onFinished(quint64 id, int exitCode, bool crashed) {
    const auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return;
    Job& job = *it->second;
    job.standardError += job.process->readAllStandardError();

    if (crashed || exitCode != 0) {
        QFile::remove(job.outputPath);
        const QString reason = QString::fromUtf8(job.standardError).trimmed();
        finish(id,
               BridgeReply::failure(
                   reason.isEmpty()
                       ? QStringLiteral("Offline voice engine returned a non-zero exit status.")
                       : QStringLiteral("Offline voice engine error: ") + reason),
               false);
        return;
    }

    QFile file(job.outputPath);
    if (!file.open(QIODevice::ReadOnly)) {
        finish(id,
               BridgeReply::failure(QStringLiteral("Failed reading offline voice output audio: ") +
                                    file.errorString()),
               false);
        return;
    }
    const QByteArray audio = file.readAll();
    file.close();
    file.remove();
    if (audio.isEmpty()) {
        finish(id,
               BridgeReply::failure(QStringLiteral("Offline voice engine returned empty audio.")),
               false);
        return;
    }
    Json result = Json::object();
    result["audioBase64"] = audio.toBase64().toStdString();
    result["mimeType"] = toStdString(kMimeType);
    finish(id, BridgeReply::success(std::move(result)), false);
}

void OfflineVoiceEngine::onTimeout(quint64 id) {
    if (auto it = m_jobs.find(id); it != m_jobs.end()) it->second->timeout = 0;
    finish(id, BridgeReply::failure(QStringLiteral("Offline voice engine timed out.")), true);
}

std::unique_ptr<OfflineVoiceEngine::Job> OfflineVoiceEngine::takeJob(quint64 id) {
    const auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return nullptr;
    std::unique_ptr<Job> job = std::move(it->second);
    m_jobs.erase(it);
    return job;
}

void OfflineVoiceEngine::finish(quint64 id, BridgeReply reply, bool stopChildProcess) {
    std::unique_ptr<Job> job = takeJob(id);
    if (!job) return;
    if (job->timeout) m_scheduler.cancel(job->timeout);
    if (!reply.ok)
        qCWarning(lcVoiceGuidance).noquote() << "offline voice engine failed:" << reply.error;
    if (stopChildProcess) {
        stopChild(job->process, job->outputPath);
    } else {
        disconnect(job->process, nullptr, this, nullptr);
        job->process->deleteLater();
    }
    job->reply(std::move(reply));
}

void OfflineVoiceEngine::stopChild(QProcess* process, const QString& outputPath) {
    disconnect(process, nullptr, this, nullptr);
    QFile::remove(outputPath);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The process object lives on until the child is gone, so it is reaped without waiting here.
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, [process, outputPath]() {
        QFile::remove(outputPath);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart) process->deleteLater();
                     });
    process->kill();
}

}  // namespace quorvel::host
