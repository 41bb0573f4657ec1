#pragma once

#include "guidance/routine_catalogue.h"
#include "host/command_bridge.h"
#include "host/window_system.h"
#include "model/preferences.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Reading guidance aloud: the break intro, a routine with its steps and the step-timer
// announcements, through the system's speech voices or through the offline voices the host
// synthesises. One VoiceGuide per window that speaks; each has its own clip and request count.
namespace quorvel::guidance {

inline constexpr char kSystemEngine[] = "system";
inline constexpr char kOfflineEngine[] = "offline_piper";

// One voice of the system's speech service, as the service lists it.
struct SystemVoice {
    QString uri;
    QString name;
    QString lang;
    bool isDefault = false;
    bool isLocalService = true;
    bool operator==(const SystemVoice&) const = default;
};

// A system voice as the settings window lists it.
struct VoiceDescription {
    SystemVoice voice;
    bool isNaturalStyle = false;
    QString inferredGender;  // "female", "male" or "unknown"
};

// What one system utterance asks for. Rate, volume and pitch are on the usual speech scale:
// rate 1 and pitch 1 are the voice's normal speed and pitch, volume 1 is full.
struct Utterance {
    QString text;
    std::optional<QString> voiceUri;  // none: the service's default voice
    double rate = 1;
    double volume = 1;
    double pitch = 1;
};

// The operating system's speech service.
class SpeechService {
public:
    virtual ~SpeechService() = default;
    // A speech service that takes utterances exists.
    virtual bool isAvailable() const = 0;
    // Every voice, in the service's own order.
    virtual std::vector<SystemVoice> voices() const = 0;
    // Adds an utterance to the service's queue.
    virtual void speak(const Utterance& utterance) = 0;
    // Stops what is being said and empties the queue.
    virtual void cancel() = 0;
    // Calls `changed` whenever the service reports a different voice list; returns a way to
    // stop the calls.
    virtual std::function<void()> watchVoices(std::function<void()> changed) = 0;
};

// Plays spoken clips (WAV files in memory).
class ClipPlayer {
public:
    using ClipId = std::uint64_t;
    struct Handlers {
        std::function<void()> started;
        std::function<void()> ended;
        // The clip could not be played (it is not audio the machine can decode, or the output
        // failed while playing).
        std::function<void()> failed;
        // Playback was refused before it began, with the reason.
        std::function<void(const QString& reason)> refused;
    };

    virtual ~ClipPlayer() = default;
    // The machine has an audio output a clip can play on.
    virtual bool canPlayClips() const = 0;
    // Starts `wav` at `volume` (0..1). Exactly one of the handlers' outcomes follows later
    // (started then ended, failed, or refused), never from inside play().
    virtual ClipId play(QByteArray wav, double volume, Handlers handlers) = 0;
    // Stops and releases a clip; its handlers are not called any more. Unknown ids are ignored.
    virtual void stop(ClipId id) = 0;
};

// The host's offline synthesis: sends the command and calls `done` with the host's answer.
using OfflineSynthesis = std::function<void(const QString& text, const QString& voicePack,
                                            int ratePercent,
                                            std::function<void(host::BridgeReply)> done)>;

struct SpeakOptions {
    bool interrupt = true;
    double rateMultiplier = 1;
    double volumeMultiplier = 1;
    double pitch = 1;  // system voices only
    std::function<void()> onPlaybackStart;
    std::function<void(const QString& message)> onError;
};

// ---- rules --------------------------------------------------------------------------------

// "female", "male" or "unknown", from the words of a voice's name.
QString guessVoiceGender(const QString& name);
// Its name or address says it is a natural, neural, enhanced, studio or online voice.
bool isNaturalStyleVoice(const SystemVoice& voice);
// The index of the best voice of `voices`, none for an empty list.
std::optional<std::size_t> bestVoice(const std::vector<SystemVoice>& voices);
// The voice to speak with for these preferences, none for the service's default.
std::optional<SystemVoice> chooseSystemVoice(const std::vector<SystemVoice>& voices,
                                             const model::Preferences& preferences);
// The voices as the settings window lists them: natural-style first, then default voices, then
// by language and name.
std::vector<VoiceDescription> describeVoices(const std::vector<SystemVoice>& voices);

// The break intro, with the break's quote and its author (either may be empty).
QString breakScript(const QString& quote, const QString& attribution);
// A routine read out: its name, summary and numbered steps.
QString routineScript(const Routine& routine);
// The text an error handler receives for a failure message.
QString reasonText(const QString& error);

// Rate and volume percent of the preferences, clamped and rounded.
int baseRatePercent(const model::Preferences& preferences);
int baseVolumePercent(const model::Preferences& preferences);
// The offline request for these preferences and options: the rate percent sent to the host and
// the clip's volume.
struct OfflineRequest {
    int ratePercent = 0;
    double clipVolume = 0;
};
OfflineRequest offlineRequest(const model::Preferences& preferences, const SpeakOptions& options);
// A system utterance's rate, volume and pitch for these preferences and options.
Utterance systemUtterance(const QString& text, const model::Preferences& preferences,
                          const SpeakOptions& options);

// ---- the guide ----------------------------------------------------------------------------

class VoiceGuide {
public:
    struct Services {
        SpeechService* speech = nullptr;
        ClipPlayer* clips = nullptr;
        // Empty when the page runs without the host (no offline voices then).
        OfflineSynthesis synthesize;
    };

    explicit VoiceGuide(Services services);
    ~VoiceGuide();
    VoiceGuide(const VoiceGuide&) = delete;
    VoiceGuide& operator=(const VoiceGuide&) = delete;

    // Whether `engine` ("system" or "offline_piper") can speak here.
    bool isVoiceGuidanceSupported(const std::string& engine) const;
    std::vector<VoiceDescription> listSystemVoices() const;
    // Calls `changed` when the system's voice list changes; returns a way to stop the calls.
    std::function<void()> onSystemVoicesChanged(std::function<void()> changed);
    // Stops everything: offline answers still on their way are dropped, the clip playing stops,
    // system speech is cancelled.
    void stopVoiceGuidance();
    // Speaks `text` with the preferences' engine, voice, rate and volume. True when speaking was
    // started or requested; false when refused at once (voice guidance off, nothing to say,
    // engine unavailable).
    bool speakGuidance(const QString& text, const model::Preferences& preferences,
                       SpeakOptions options = {});

    // Offline requests sent so far; an answer for an older one is dropped.
    std::uint64_t generation() const { return m_generation; }
    // The offline clip now playing, if any.
    std::optional<ClipPlayer::ClipId> currentClip() const { return m_currentClip; }

private:
    bool speakOffline(const QString& text, const model::Preferences& preferences,
                      const SpeakOptions& options);
    bool speakSystem(const QString& text, const model::Preferences& preferences,
                     const SpeakOptions& options);
    void playAnswer(std::uint64_t generation, const host::BridgeReply& reply, double volume,
                    const SpeakOptions& options);
    void releaseClip(ClipPlayer::ClipId id);

    Services m_services;
    std::uint64_t m_generation = 0;
    std::optional<ClipPlayer::ClipId> m_currentClip;
    // Cleared on destruction so late answers and clip handlers find the guide gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quorvel::guidance
