#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/offline_voice_synthesis.h"
#include "host/voice_pack_layout.h"
#include "host/window_system.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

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
    CandidateRoots candidateRoots() const;
    QString nextOutputPath() const;

    Scheduler& m_scheduler;
    OfflineVoiceConfig m_config;
    quint64 m_nextJobId = 1;
    std::map<quint64, std::unique_ptr<OfflineVoiceSynthesis>> m_jobs;
};

}  // namespace quorvel::host
