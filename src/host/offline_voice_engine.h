#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/window_system.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>

class QProcess;

// The host side of the offline voice engine: reports whether the optional voice pack is
// installed and turns a text into a WAV clip by running the pack's text-to-speech program as a
// child process. The child runs asynchronously; the synthesis command answers when it exits, so
// the windows stay responsive and several syntheses may run side by side.
namespace quorvel::host {

// Where the engine looks for the voice pack and where it writes its clips.
struct OfflineVoiceConfig {
    // The per-user folder that holds state.json; also the voice pack folder. Error text on failure.
    std::function<Result<QString>()> appDataFolder;
    // The installed application's resource folder (<exe dir>/../share/quorvel on Linux).
    std::function<Result<QString>()> resourceFolder;
    // The project's source folder on the build machine, for development runs from the tree.
    // Empty leaves out the two candidates built on it.
    QString buildSourceFolder;
    std::function<Result<QString>()> workingDirectory;
    // Where each synthesis writes its temporary WAV file.
    QString tempFolder;
    // A synthesis whose program has not exited by then is stopped and fails.
    qint64 timeoutMs = 60000;
    // Wall-clock nanoseconds since 1970-01-01 UTC; 0 when the clock reads earlier.
    std::function<qint64()> wallClockNs;
};

// The configuration of the running application: the real data, resource, source and working
// folders, the system's temporary folder and clock.
OfflineVoiceConfig defaultOfflineVoiceConfig();

// ---- Tables and pure helpers -------------------------------------------------------------------

struct VoicePackModel {
    const char* voicePack;
    const char* modelName;
};

// Every voice pack with its voice model, in the order the installation check tries them.
std::span<const VoicePackModel> voicePackModels();

// The model of a voice pack id: trimmed, matched exactly (letter case counts); any other value,
// empty included, selects the first pack's model ("en_US-amy-medium").
QString voiceModelForPack(const QString& voicePack);

enum class RuntimeRole { Program, Library, DiacriticsModel, PhonemeData };

struct RuntimeResource {
    const char* relativePath;  // below a candidate root, forward slashes
    RuntimeRole role;
    bool isFolder() const { return role == RuntimeRole::PhonemeData; }
};

// The pack's runtime for this platform, in the order the runtime check looks for it.
std::span<const RuntimeResource> runtimeResources();

// The relative path of the runtime resource with `role` (the first one for libraries).
QString runtimeResourcePath(RuntimeRole role);

// "tts/models/{model}.onnx" and "tts/models/{model}.onnx.json".
QString voiceModelPath(const QString& modelName);
QString voiceModelConfigPath(const QString& modelName);

// The program's length scale for a rate percent: 100 / r in single precision with r clamped to
// 60..140, the result clamped to 0.6..1.8, written with three decimals ("1.042" for 96).
QString lengthScaleText(qint32 ratePercent);

// "quorvel-offline-voice-{processId}-{wallClockNs}.wav".
QString offlineVoiceOutputFileName(qint64 processId, qint64 wallClockNs);

// The roots a resource is looked for under; an absent one is left out.
struct CandidateRoots {
    std::optional<QString> voicePackFolder;
    std::optional<QString> resourceFolder;
    QString buildSourceFolder;
    std::optional<QString> workingDirectory;
};

// Every place the relative resource path may be, in lookup order: the voice pack folder, the
// resource folder, <source>/resources, <cwd>/<source folder name>/resources, <cwd>/resources.
// Of two paths with equal components only the first stays. Paths are in display form.
QStringList resourceCandidates(const CandidateRoots& roots, const QString& relativePath);

// ---- The engine --------------------------------------------------------------------------------

class OfflineVoiceEngine : public QObject {
    Q_OBJECT
public:
    // `scheduler` arms the synthesis time-out and must outlive the engine.
    explicit OfflineVoiceEngine(Scheduler& scheduler,
                                OfflineVoiceConfig config = defaultOfflineVoiceConfig(),
                                QObject* parent = nullptr);
    // Stops every running program and removes its output file; their commands get no reply.
    ~OfflineVoiceEngine() override;

    // Registers `synthesize_offline_voice_guidance` (in the background: other commands run
    // while the program works) and `get_offline_voice_pack_status`. Commands that arrive after
    // the engine is gone fail.
    void registerCommands(CommandBridge& bridge);

    // The voice pack folder, created with its parents; the failure text names the step that
    // failed.
    Result<QString> resolveVoicePackFolder() const;

    // { installDir, installed } or a failure text.
    BridgeReply packStatus() const;

    // Answers through `reply` once, now for failures found before the program starts, otherwise
    // when it has exited, failed or timed out.
    void synthesize(const QString& text, const QString& voicePack, qint32 ratePercent,
                    CommandBridge::ReplyFn reply);

    // Programs running now.
    int runningSyntheses() const { return static_cast<int>(m_jobs.size()); }

private:
    struct Job;

    CandidateRoots candidateRoots() const;
    Result<QString> findResource(const CandidateRoots& roots, const QString& relativePath,
                                 bool folder) const;
    Result<QString> checkRuntime(const CandidateRoots& roots) const;
    QString nextOutputPath() const;

    void onStarted(quint64 id);
    void onBytesWritten(quint64 id, qint64 bytes);
    void onError(quint64 id);
    void onFinished(quint64 id, int exitCode, bool crashed);
    void onTimeout(quint64 id);
    // Ends a synthesis with `reply`; when `stopChild`, the program is killed and its output
    // file removed (again once the program is gone, in case it wrote on the way out).
    void finish(quint64 id, BridgeReply reply, bool stopChild);
    std::unique_ptr<Job> takeJob(quint64 id);
    void stopChild(QProcess* process, const QString& outputPath);

    Scheduler& m_scheduler;
    OfflineVoiceConfig m_config;
    quint64 m_nextJobId = 1;
    std::map<quint64, std::unique_ptr<Job>> m_jobs;
};

}  // namespace quorvel::host
