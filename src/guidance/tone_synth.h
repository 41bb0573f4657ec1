#pragma once

#include "guidance/clip_decoder.h"
#include "guidance/pcm_buffer.h"
#include "guidance/sound_output.h"
#include "host/clock.h"
#include "host/window_system.h"
#include "model/json_reading.h"
#include "model/preferences.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

// Every short sound of the application: the upcoming-break reminder, the routine cues and the
// settings preview. Four sounds are synthesised from oscillators; the user may instead choose a
// clip of their own, held in the preferences as an audio data URL. Sounds are fire-and-forget:
// callers get no result and never wait, and every failure ends in a log line.
namespace quorvel::guidance {

/// The built-in sound played when the custom clip cannot be.
inline constexpr std::string_view kFallbackSound = "double-ping";

/// Fixed volumes of the routine cues (they do not follow the reminder volume). The routine player
/// plays its cues at these.
inline constexpr int kSelectionCueVolumePercent = 30;
inline constexpr int kProgressCueVolumePercent = 24;
inline constexpr int kCompletionCueVolumePercent = 36;

// ---- Built-in sounds ----

enum class Waveform { Sine, Triangle };

/// One oscillator burst of a built-in sound.
struct Tone {
    double offsetSeconds;    ///< start, relative to the moment the sound is scheduled
    double durationSeconds;  ///< the oscillator stops at offset + duration
    double frequencyHz;
    Waveform waveform;
    double gainFactor;  ///< multiplier on the peak gain
};

/// The tones of "double-ping", "single-ping", "bell" or "soft-chime"; empty for any other name.
std::span<const Tone> builtInTones(std::string_view sound);

/// Gain every tone rests at outside its burst; the ramps start and end here.
inline constexpr double kSilentGain = 0.0001;
/// Time from a tone's start to its peak.
inline constexpr double kAttackSeconds = 0.01;
/// No tone peaks above this gain, whatever its volume and factor.
inline constexpr double kMaxPeakGain = 0.4;

/// Peak gain of a tone at linear volume `volume` (0..1): min(0.4, (0.02 + volume × 0.24) ×
/// gainFactor). At volume 0.7 the base is 0.188; at 1.0 it is 0.26.
double tonePeakGain(double volume, double gainFactor);

/// Gain of a tone `t` seconds after its start: 0.0001 at 0, exponential rise to `peak` at
/// 0.01 s, exponential fall back to 0.0001 at `durationSeconds`; 0 outside the burst.
double toneGain(double peak, double durationSeconds, double t);

/// One sample of a unit-amplitude oscillator `t` seconds after it started. The triangle is
/// band-limited to the harmonics below half of `sampleRate`, as a synthesiser that does not alias
/// produces it; it starts at 0 and rises, like the sine.
double oscillatorSample(Waveform waveform, double frequencyHz, double t, int sampleRate);

/// One tone alone, mono, from its own start to its end (durationSeconds long).
std::vector<float> renderTone(const Tone& tone, double volume, int sampleRate);

/// A built-in sound at linear volume `volume` (0..1), mono: every tone placed at its offset and
/// mixed; the buffer ends when the last tone stops. Empty for an unknown name.
std::optional<PcmBuffer> renderSound(std::string_view sound, double volume, int sampleRate);

// ---- Requests ----

/// What one playback is asked to do.
struct SoundRequest {
    std::string sound;      ///< "double-ping", "single-ping", "bell", "soft-chime" or "custom"
    int volumePercent = 0;  ///< 0..100
    std::string customSoundDataUrl;  ///< trimmed; used only for "custom"

    bool operator==(const SoundRequest&) const = default;
};

/// Fields that replace the preferences' values in a request; an absent field keeps them.
struct SoundOverride {
    std::optional<std::string> sound;
    std::optional<double> volumePercent;
    std::optional<std::string> customSoundDataUrl;
};

/// The override carried by a "preview-reminder-sound" payload: `sound` and
/// `customSoundDataUrl` when they are texts, `volumePercent` when it reads as a number.
SoundOverride soundOverrideFromJson(const model::Json& payload);

/// The request for the preferences' reminder sound with the override laid over it. The volume
/// is rounded to the nearest whole number (halves upward) and clamped to 0..100; the data URL is
/// trimmed.
SoundRequest buildSoundRequest(const model::Preferences& preferences,
                               const SoundOverride& override = {});

// ---- Custom clips ----

/// Bytes of the audio file inside a custom sound data URL, or the reason there are none:
/// "Custom reminder sound is empty.", "Invalid custom reminder data URL.", "Unsupported custom
/// reminder data URL type.", "Custom reminder data URL payload is empty.", "Custom reminder data
/// URL must use base64 encoding." or "Custom reminder data URL payload is not valid base64.".
host::Result<QByteArray> customSoundBytes(std::string_view dataUrl);

// ---- The player ----

/// Longest wait for a custom clip's decode. A decode still running then is stopped and counts as
/// a failed one.
inline constexpr qint64 kClipDecodeTimeoutMs = 10'000;

class ToneSynth {
public:
    /// The collaborators must outlive the synth. Without a scheduler the synth arms its decode
    /// time-outs on Qt timers of its own.
    ToneSynth(SoundOutput& output, ClipDecoder& decoder, host::Scheduler* scheduler = nullptr);
    ~ToneSynth();
    ToneSynth(const ToneSynth&) = delete;
    ToneSynth& operator=(const ToneSynth&) = delete;

    /// Starts the request and returns at once. Volume 0 plays nothing and does not even open the
    /// output; without an audio output nothing plays. A custom clip that cannot be played is
    /// replaced by "double-ping" at the same volume (silently when its data URL is empty). A
    /// custom clip is decoded once per distinct data URL and kept for later requests. A decode
    /// that has not finished after kClipDecodeTimeoutMs fails: "double-ping" plays, and that data
    /// URL is not decoded again while the synth lives; later requests for it play "double-ping"
    /// at once and without a log line.
    void playSound(const SoundRequest& request);

    /// The upcoming-break reminder: the preferences' own sound and volume.
    void playReminder(const model::Preferences& preferences);

    /// A routine cue: nothing when `sound` is empty or reminders are off in `preferences`;
    /// otherwise `sound` at `volumePercent` (custom clip and all, from the preferences).
    void playCue(const model::Preferences& preferences, std::string_view sound, int volumePercent);

    /// The settings window's preview: the preferences with the form's values laid over them.
    /// Plays even when reminders are off.
    void playPreview(const model::Preferences& preferences, const SoundOverride& form);

    /// Closes the output and forgets the decoded clip. Decodes still running are cancelled. A
    /// later request opens the output again.
    void releaseAudio();

    /// True while a decoded clip is kept.
    bool hasCachedClip() const { return m_cachedClip != nullptr; }

private:
    // A decode of a custom clip that has not reported yet, with the time-out armed for it.
    struct PendingDecode {
        ClipDecoder::DecodeId decode = 0;
        host::TimerId timeout = 0;
        std::string dataUrl;
        double volume = 0.0;
    };

    void playCustom(const SoundRequest& request, double volume);
    void decodeFinished(quint64 ticket, host::Result<SharedPcm> clip);
    void decodeTimedOut(quint64 ticket);
    void cancelPendingDecodes();
    void playBuiltIn(std::string_view sound, double volume);
    void playClip(SharedPcm clip, double volume);
    void fallBack(const QString& error, double volume);

    SoundOutput& m_output;
    ClipDecoder& m_decoder;
    std::unique_ptr<host::QtScheduler> m_ownScheduler;
    host::Scheduler& m_scheduler;
    std::string m_cachedDataUrl;
    SharedPcm m_cachedClip;
    quint64 m_nextTicket = 1;
    std::map<quint64, PendingDecode> m_pending;
    // Digests of the data URLs whose decode timed out (the URLs themselves may be megabytes).
    std::set<QByteArray> m_timedOutUrls;
    // Lets decode completions notice that the synth is gone.
    std::shared_ptr<ToneSynth*> m_self;
};

}  // namespace quorvel::guidance
