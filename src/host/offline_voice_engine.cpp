/*
 * Runs offline speech synthesis behind two bridge commands and reports whether a voice pack is
 * installed. defaultOfflineVoiceConfig supplies folders and a clock, most as functions that may
 * fail. A request is trimmed, the engine gathers candidate roots from the config, locates the
 * pack's files and picks an unused output path. It then starts an OfflineVoiceSynthesis held in
 * m_jobs by id until its completion callback removes it and answers the caller.
 */
#include "host/offline_voice_engine.h"

#include "host/app_identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace quorvel::host {

namespace {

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
    // Clamped so a clock set before the epoch never gives a negative count.
    return std::max<qint64>(ns, 0);
}

}  // namespace

OfflineVoiceConfig defaultOfflineVoiceConfig() {
    OfflineVoiceConfig config;
    // Each folder is a function, resolved whenever the engine asks, not when the config is made.
    config.appDataFolder = []() {
        const QString folder = appDataFolder();
        if (folder.isEmpty()) {
            return failure(QStringLiteral("the application-data folder could not be resolved"));
        }
        return Result<QString>::of(folder + QStringLiteral("/quorvel"));
    };
    config.resourceFolder = []() {
        // Without an application object the executable's folder cannot be asked for, so this is
        // reported as a failure.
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
        // Outside Windows resources sit under share beside the binary folder: /usr/bin gives
        // /usr/share/quorvel.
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

OfflineVoiceEngine::OfflineVoiceEngine(Scheduler& scheduler, OfflineVoiceConfig config,
                                       QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_config(std::move(config)) {}

OfflineVoiceEngine::~OfflineVoiceEngine() {
    // Each run stops its program as it goes; none answers.
    auto jobs = std::move(m_jobs);
    // Moving the map out first leaves m_jobs empty while the runs are destroyed, so a completion
    // callback looking up its id finds nothing.
    jobs.clear();
}

void OfflineVoiceEngine::registerCommands(CommandBridge& bridge) {
    // The handlers may run after the engine is gone; the QPointer turns into null then, and they
    // answer with `gone` instead.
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
    // A missing appDataFolder function is treated like a failing one.
    if (!base) return failure(QStringLiteral("Failed resolving app data directory: ") + base.error);
    const QString folder = *base.value;
    std::error_code error;
    // The error_code form reports failure instead of throwing; a folder that already exists is not
    // an error.
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) {
        return failure(QStringLiteral("Failed creating offline voice pack folder: ") +
                       QString::fromLocal8Bit(error.message()));
    }
    return Result<QString>::of(folder);
}

CandidateRoots OfflineVoiceEngine::candidateRoots() const {
    CandidateRoots roots;
    // Resolving this root also creates the voice-pack folder; a failure there leaves the root
    // absent rather than failing the request.
    roots.voicePackFolder = resolveVoicePackFolder().value;
    roots.resourceFolder = valueOf(m_config.resourceFolder);
    roots.buildSourceFolder = m_config.buildSourceFolder;
    roots.workingDirectory = valueOf(m_config.workingDirectory);
    return roots;
}

BridgeReply OfflineVoiceEngine::packStatus() const {
    const Result<QString> folder = resolveVoicePackFolder();
    // The folder is resolved separately first so its error reaches the caller, which
    // candidateRoots alone would drop.
    if (!folder) return BridgeReply::failure(folder.error);
    CandidateRoots roots = candidateRoots();
    roots.voicePackFolder = folder.value;

    Json result = Json::object();
    result["installDir"] = toStdString(QDir::toNativeSeparators(*folder.value));
    result["installed"] = voicePackInstalled(roots);
    return BridgeReply::success(std::move(result));
}

QString OfflineVoiceEngine::nextOutputPath() const {
    const qint64 pid = QCoreApplication::applicationPid();
    // Without a clock every call starts from 0 and relies on the loop below.
    qint64 ns = m_config.wallClockNs ? std::max<qint64>(m_config.wallClockNs(), 0) : 0;
    const QString folder = m_config.tempFolder.isEmpty() ? QDir::tempPath() : m_config.tempFolder;
    // Two syntheses started within one tick of a coarse clock still get files of their own.
    for (;;) {
        // If the name for (pid, ns) exists on disk or belongs to a running job, ns + 1 is tried,
        // then ns + 2, until one is free.
        const QString path = QDir(folder).filePath(offlineVoiceOutputFileName(pid, ns));
        const bool taken = QFileInfo::exists(path) ||
                           std::any_of(m_jobs.begin(), m_jobs.end(), [&](const auto& entry) {
                               return entry.second->outputPath() == path;
                           });
        if (!taken) return path;
        ++ns;
    }
}

void OfflineVoiceEngine::synthesize(const QString& text, const QString& voicePack,
                                    qint32 ratePercent, CommandBridge::ReplyFn reply) {
    const QString trimmed = text.trimmed();
    // Whitespace-only text is refused before any voice-pack lookup.
    if (trimmed.isEmpty()) {
        reply(BridgeReply::failure(QStringLiteral("Offline voice synthesis received empty text.")));
        return;
    }

    const Result<VoicePackFiles> files = locateVoicePackFiles(candidateRoots(), voicePack);
    if (!files) {
        reply(BridgeReply::failure(files.error));
        return;
    }

    // Ids only grow, so the id captured by `done` names this run and no later one.
    const quint64 id = m_nextJobId++;
    OfflineVoiceSynthesis::Request request{trimmed, ratePercent, nextOutputPath(),
                                           m_config.timeoutMs};
    auto done = [this, id, reply = std::move(reply)](BridgeReply answer) {
        // The run is inside its own handler here: it goes once control is back in the loop.
        if (auto it = m_jobs.find(id); it != m_jobs.end()) {
            // `done` runs inside the run's own handler, so the run leaves the map now but is
            // deleted only once control is back in the event loop.
            it->second.release()->deleteLater();
            m_jobs.erase(it);
        }
        reply(std::move(answer));
    };
    auto job = std::make_unique<OfflineVoiceSynthesis>(m_scheduler, *files.value,
                                                       std::move(request), std::move(done));
    OfflineVoiceSynthesis* run = job.get();
    // Stored before start(), so a run that finishes at once still finds its entry, and later
    // requests see its output path as taken.
    m_jobs.emplace(id, std::move(job));
    run->start();
}

}  // namespace quorvel::host
