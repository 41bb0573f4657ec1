/*
 * Renders the built-in sounds sample by sample and plays requests through a SoundOutput, decoding
 * custom data-URL clips through a ClipDecoder. playSound() converts the request's percentage to a
 * linear volume, then either renders a tone table or passes the custom clip to playCustom(). That
 * method plays the cached clip, falls back for clips that timed out, or starts an asynchronous
 * decode kept in m_pending under a ticket. Each pending decode has a scheduler time-out; whichever
 * of decodeFinished() and decodeTimedOut() finds the ticket first removes it, so the other does
 * nothing. Callbacks hold a weak pointer to m_self and return once it has expired.
 */
#include "guidance/tone_synth.h"

#include "host/logging.h"
#include "guidance/guidance_logging.h"

#include <QCryptographicHash>
#include <QDebug>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quorvel::guidance {

namespace {

// The request sound name that selects the user's clip instead of a tone table.
constexpr std::string_view kCustomSound = "custom";
constexpr int kDefaultSampleRate = 48'000;
// The custom clip starts this long after it is requested.
constexpr double kClipStartDelaySeconds = 0.01;

constexpr std::array<Tone, 2> kDoublePing{{
    {0.0, 0.14, 1046.0, Waveform::Triangle, 1.0},
    {0.23, 0.14, 1046.0, Waveform::Triangle, 1.0},
}};
constexpr std::array<Tone, 1> kSinglePing{{
    {0.0, 0.15, 920.0, Waveform::Triangle, 1.0},
}};
// The upper partial enters 0.04 s after the lower one and overlaps it, so the sound lasts 0.24 s.
constexpr std::array<Tone, 2> kBell{{
    {0.0, 0.22, 840.0, Waveform::Sine, 1.1},
    {0.04, 0.2, 1260.0, Waveform::Sine, 0.72},
}};
// The two notes overlap from 0.18 s to 0.2 s; the sound ends at 0.36 s.
constexpr std::array<Tone, 2> kSoftChime{{
    {0.0, 0.2, 740.0, Waveform::Sine, 0.75},
    {0.18, 0.18, 988.0, Waveform::Sine, 0.68},
}};

// Rounds to the nearest frame: 0.23 s at 48000 Hz is 11040 frames.
qint64 secondsToFrames(double seconds, int sampleRate) {
    return std::llround(seconds * sampleRate);
}

// 70 gives 0.7, 150 gives 1 and a negative percentage gives 0.
double linearVolume(int volumePercent) {
    return std::clamp(volumePercent / 100.0, 0.0, 1.0);
}

// Halves round up: 49.5 gives 50 and -0.5 gives 0. Values above 100, such as 250, give 100.
int roundedVolumePercent(double value) {
    return static_cast<int>(std::clamp(std::floor(value + 0.5), 0.0, 100.0));
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Equal URLs give equal digests, so m_timedOutUrls can be searched without storing the URL text.
QByteArray dataUrlDigest(std::string_view dataUrl) {
    return QCryptographicHash::hash(
        QByteArrayView(dataUrl.data(), static_cast<qsizetype>(dataUrl.size())),
        QCryptographicHash::Sha256);
}

}  // namespace

// ---- Built-in sounds ----

std::span<const Tone> builtInTones(std::string_view sound) {
    // The spans point into the constexpr tables, so they stay valid for the life of the program.
    if (sound == "double-ping") return kDoublePing;
    if (sound == "single-ping") return kSinglePing;
    if (sound == "bell") return kBell;
    if (sound == "soft-chime") return kSoftChime;
    return {};
}

// Example: the bell's upper partial at volume 1 peaks at 0.26 × 0.72 ≈ 0.187. Even volume 0 gives
// 0.02 × factor, not silence.
double tonePeakGain(double volume, double gainFactor) {
    const double base = 0.02 + volume * 0.24;
    return std::min(kMaxPeakGain, base * gainFactor);
}

// The attack is geometric. With peak 0.26, halfway through it (t = 0.005 s) the gain is 0.0001 ×
// 2600^0.5 ≈ 0.0051.
double toneGain(double peak, double durationSeconds, double t) {
    if (t < 0.0 || t > durationSeconds) return 0.0;
    // A peak below the floor would make the attack fall; clamped like this, such a tone simply
    // holds 0.0001.
    peak = std::max(peak, kSilentGain);
    if (t <= kAttackSeconds) {
        return kSilentGain * std::pow(peak / kSilentGain, t / kAttackSeconds);
    }
    const double decaySeconds = durationSeconds - kAttackSeconds;
    // A burst no longer than the attack has no decay and holds its peak to the end.
    if (decaySeconds <= 0.0) return peak;
    return peak * std::pow(kSilentGain / peak, (t - kAttackSeconds) / decaySeconds);
}

double oscillatorSample(Waveform waveform, double frequencyHz, double t, int sampleRate) {
    const double phase = 2.0 * std::numbers::pi * frequencyHz * t;
    if (waveform == Waveform::Sine) return std::sin(phase);
    // Fourier series of the triangle: odd harmonics k with amplitude 8 / (pi k)^2, alternating
    // in sign, kept below the Nyquist frequency.
    const double nyquist = sampleRate / 2.0;
    constexpr double kScale = 8.0 / (std::numbers::pi * std::numbers::pi);
    double sum = 0.0;
    // At 1046 Hz and 48000 Hz the Nyquist frequency is 24000 Hz, so k runs 1, 3, …, 21 (11
    // harmonics); 23 × 1046 = 24058 stops the loop.
    for (int k = 1; k * frequencyHz < nyquist; k += 2) {
        // The signs run +, -, +, - for k = 1, 3, 5, 7.
        const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
        sum += sign * std::sin(k * phase) / (static_cast<double>(k) * k);
    }
    return kScale * sum;
}

// Time is counted from the tone's own start; renderSound() applies the offset.
std::vector<float> renderTone(const Tone& tone, double volume, int sampleRate) {
    const double peak = tonePeakGain(volume, tone.gainFactor);
    const qint64 frames = secondsToFrames(tone.durationSeconds, sampleRate);
    // A negative frame count gives an empty vector instead of a huge size_t.
    std::vector<float> samples(static_cast<size_t>(std::max<qint64>(0, frames)));
    for (qint64 n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        samples[static_cast<size_t>(n)] =
            static_cast<float>(toneGain(peak, tone.durationSeconds, t) *
                               oscillatorSample(tone.waveform, tone.frequencyHz, t, sampleRate));
    }
    return samples;
}

std::optional<PcmBuffer> renderSound(std::string_view sound, double volume, int sampleRate) {
    const std::span<const Tone> tones = builtInTones(sound);
    // A non-positive sample rate is refused along with unknown names.
    if (tones.empty() || sampleRate <= 0) return std::nullopt;
    qint64 totalFrames = 0;
    // The length is the latest tone end in frames. Soft-chime at 48000 Hz gives max(0 + 9600, 8640
    // + 8640) = 17280.
    for (const Tone& tone : tones) {
        totalFrames = std::max(totalFrames, secondsToFrames(tone.offsetSeconds, sampleRate) +
                                                secondsToFrames(tone.durationSeconds, sampleRate));
    }
    PcmBuffer buffer;
    buffer.sampleRate = sampleRate;
    buffer.channels = 1;
    buffer.samples.assign(static_cast<size_t>(totalFrames), 0.0f);
    for (const Tone& tone : tones) {
        const std::vector<float> burst = renderTone(tone, volume, sampleRate);
        const auto start = static_cast<size_t>(secondsToFrames(tone.offsetSeconds, sampleRate));
        // Overlapping tones add together. Start and length are rounded exactly as in the
        // totalFrames loop, so start + i stays inside the buffer.
        for (size_t i = 0; i < burst.size(); ++i) buffer.samples[start + i] += burst[i];
    }
    return buffer;
}

// ---- Requests ----

SoundOverride soundOverrideFromJson(const model::Json& payload) {
    // A field of the wrong type stays unset, so the preferences' value applies to it later.
    SoundOverride result;
    if (const model::Json* sound = model::findMember(payload, "sound");
        sound != nullptr && sound->is_string()) {
        result.sound = sound->get<std::string>();
    }
    if (const model::Json* volume = model::findMember(payload, "volumePercent");
        !model::isMissing(volume)) {
        // A value that reads as NaN also leaves the volume unset.
        if (const std::optional<double> number = model::readNumber(*volume);
            number && !std::isnan(*number)) {
            result.volumePercent = *number;
        }
    }
    if (const model::Json* dataUrl = model::findMember(payload, "customSoundDataUrl");
        dataUrl != nullptr && dataUrl->is_string()) {
        result.customSoundDataUrl = dataUrl->get<std::string>();
    }
    return result;
}

SoundRequest buildSoundRequest(const model::Preferences& preferences,
                               const SoundOverride& override) {
    SoundRequest request;
    request.sound = override.sound.value_or(preferences.breakReminderSound);
    // An override of 55.5 becomes 56 below; without one, the preferences' whole-number percentage
    // is used.
    const double volume = override.volumePercent && !std::isnan(*override.volumePercent)
                              ? *override.volumePercent
                              : static_cast<double>(preferences.breakReminderVolumePercent);
    request.volumePercent = roundedVolumePercent(volume);
    // trimText yields a view, so it is copied into an owning string for the request.
    request.customSoundDataUrl = std::string(
        model::trimText(override.customSoundDataUrl ? *override.customSoundDataUrl
                                                    : preferences.breakReminderCustomSoundDataUrl));
    return request;
}

// ---- Custom clips ----

host::Result<QByteArray> customSoundBytes(std::string_view dataUrl) {
    using Bytes = host::Result<QByteArray>;
    const std::string_view text = model::trimText(dataUrl);
    if (text.empty()) return Bytes::failure(QStringLiteral("Custom reminder sound is empty."));
    // The first comma separates header from payload; a comma at position 0 means an empty header.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0) {
        return Bytes::failure(QStringLiteral("Invalid custom reminder data URL."));
    }
    const std::string_view header = text.substr(0, comma);
    const std::string_view payload = text.substr(comma + 1);
    if (!header.starts_with(model::kCustomSoundDataUrlPrefix)) {
        return Bytes::failure(QStringLiteral("Unsupported custom reminder data URL type."));
    }
    if (payload.empty()) {
        return Bytes::failure(QStringLiteral("Custom reminder data URL payload is empty."));
    }
    // ";base64" is accepted anywhere in the header, not only at its end.
    if (header.find(";base64") == std::string_view::npos) {
        return Bytes::failure(QStringLiteral("Custom reminder data URL must use base64 encoding."));
    }
    // White space inside the payload (a wrapped text) is not part of the encoding.
    QByteArray encoded;
    encoded.reserve(static_cast<qsizetype>(payload.size()));
    // Drops space, tab, newline, carriage return and form feed wherever they occur, not only at
    // the ends.
    for (const char c : payload) {
        if (!isAsciiSpace(c)) encoded.append(c);
    }
    // AbortOnBase64DecodingErrors fails the decode on any character outside the alphabet instead
    // of skipping it.
    auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // A single character left over after the last full group encodes no byte at all.
    qsizetype significant = encoded.size();
    while (significant > 0 && encoded[significant - 1] == '=') --significant;
    // Example: 9 significant characters (9 % 4 == 1) fail, while 10 and 11 give 7 and 8 bytes.
    if (!decoded || significant % 4 == 1) {
        return Bytes::failure(
            QStringLiteral("Custom reminder data URL payload is not valid base64."));
    }
    return Bytes::of(std::move(*decoded));
}

// ---- The player ----

ToneSynth::ToneSynth(SoundOutput& output, ClipDecoder& decoder, host::Scheduler* scheduler)
    : m_output(output),
      m_decoder(decoder),
      m_ownScheduler(scheduler ? nullptr : std::make_unique<host::QtScheduler>()),
      m_scheduler(scheduler ? *scheduler : *m_ownScheduler),
      m_self(std::make_shared<ToneSynth*>(this)) {}

ToneSynth::~ToneSynth() {
    // Stops every time-out and decode. Callbacks already queued hold weak pointers that expire
    // when m_self is destroyed.
    cancelPendingDecodes();
}

void ToneSynth::playSound(const SoundRequest& request) {
    const double volume = linearVolume(request.volumePercent);
    // Returning before open() means a muted request never opens the output.
    if (volume <= 0.0) return;
    // If the output cannot be opened, the request is dropped without a log line.
    if (!m_output.open()) return;
    if (request.sound == kCustomSound) {
        playCustom(request, volume);
    } else {
        playBuiltIn(request.sound, volume);
    }
}

void ToneSynth::playReminder(const model::Preferences& preferences) {
    playSound(buildSoundRequest(preferences));
}

void ToneSynth::playCue(const model::Preferences& preferences, std::string_view sound,
                        int volumePercent) {
    // Cues obey the reminder switch; playPreview() does not check it.
    if (sound.empty() || !preferences.breakReminderEnabled) return;
    SoundOverride cue;
    cue.sound = std::string(sound);
    cue.volumePercent = volumePercent;
    playSound(buildSoundRequest(preferences, cue));
}

void ToneSynth::playPreview(const model::Preferences& preferences, const SoundOverride& form) {
    playSound(buildSoundRequest(preferences, form));
}

void ToneSynth::releaseAudio() {
    // Decodes are cancelled before the output closes, so none plays into it. m_timedOutUrls is
    // kept, so clips that timed out are still skipped.
    cancelPendingDecodes();
    m_output.close();
    m_cachedDataUrl.clear();
    m_cachedClip.reset();
}

void ToneSynth::playCustom(const SoundRequest& request, double volume) {
    const std::string_view dataUrl = model::trimText(request.customSoundDataUrl);
    if (dataUrl.empty()) {
        playBuiltIn(kFallbackSound, volume);
        return;
    }
    // Only one clip is cached; a different URL is decoded anew and replaces it on success.
    if (m_cachedClip && m_cachedDataUrl == dataUrl) {
        playClip(m_cachedClip, volume);
        return;
    }
    // A clip that hung the decoder once would hang it again: starting another decode would only
    // hold every later reminder back by the time-out. Its failure was logged when it happened.
    if (!m_timedOutUrls.empty() && m_timedOutUrls.contains(dataUrlDigest(dataUrl))) {
        playBuiltIn(kFallbackSound, volume);
        return;
    }
    host::Result<QByteArray> bytes = customSoundBytes(dataUrl);
    if (!bytes) {
        fallBack(bytes.error, volume);
        return;
    }
    // Tickets increase from 1 and are never reused, so a late callback cannot match a newer entry.
    const quint64 ticket = m_nextTicket++;
    const std::weak_ptr<ToneSynth*> alive = m_self;
    PendingDecode& pending = m_pending[ticket];
    pending.dataUrl = std::string(dataUrl);
    pending.volume = volume;
    // Armed before decode() starts, so a decoder that never answers still ends in a fallback.
    pending.timeout = m_scheduler.singleShot(kClipDecodeTimeoutMs, [alive, ticket] {
        if (const std::shared_ptr<ToneSynth*> self = alive.lock()) (*self)->decodeTimedOut(ticket);
    });
    const ClipDecoder::DecodeId id =
        m_decoder.decode(std::move(*bytes.value), [alive, ticket](host::Result<SharedPcm> clip) {
            if (const std::shared_ptr<ToneSynth*> self = alive.lock()) {
                (*self)->decodeFinished(ticket, std::move(clip));
            }
        });
    // Looked up again instead of through `pending`: if decode() already reported, the entry is
    // gone and that reference would dangle.
    if (const auto it = m_pending.find(ticket); it != m_pending.end()) it->second.decode = id;
}

void ToneSynth::decodeFinished(quint64 ticket, host::Result<SharedPcm> clip) {
    const auto it = m_pending.find(ticket);
    if (it == m_pending.end()) return;  // timed out, released, or cancelled
    PendingDecode pending = std::move(it->second);
    // Erased first, so a time-out or cancel that arrives later finds nothing.
    m_pending.erase(it);
    m_scheduler.cancel(pending.timeout);
    if (!clip) {
        fallBack(clip.error, pending.volume);
        return;
    }
    // Another request for the same clip may have timed out meanwhile; this one shows the clip
    // can be decoded after all.
    if (!m_timedOutUrls.empty()) m_timedOutUrls.erase(dataUrlDigest(pending.dataUrl));
    m_cachedDataUrl = std::move(pending.dataUrl);
    // The new clip replaces any earlier cached one; the same shared buffer is both kept and
    // played.
    m_cachedClip = *clip.value;
    playClip(m_cachedClip, pending.volume);
}

void ToneSynth::decodeTimedOut(quint64 ticket) {
    const auto it = m_pending.find(ticket);
    if (it == m_pending.end()) return;
    PendingDecode pending = std::move(it->second);
    m_pending.erase(it);
    // A result the decoder still delivers after this finds no ticket and is dropped.
    m_decoder.cancel(pending.decode);
    // Requests made while the first decode of this clip was still running time out too; the
    // first says why, the others just play the fallback.
    if (m_timedOutUrls.insert(dataUrlDigest(pending.dataUrl)).second) {
        fallBack(QStringLiteral("%1 Decoding timed out after %2 seconds.")
                     .arg(QLatin1String(kUndecodableClipMessage))
                     .arg(kClipDecodeTimeoutMs / 1000),
                 pending.volume);
    } else {
        playBuiltIn(kFallbackSound, pending.volume);
    }
}

void ToneSynth::cancelPendingDecodes() {
    // Moved out first, so m_pending is already empty while the cancels run and any callback they
    // trigger finds no ticket.
    std::map<quint64, PendingDecode> pending = std::move(m_pending);
    // A moved-from map is valid but unspecified, so clear() makes sure it is empty.
    m_pending.clear();
    for (const auto& [ticket, decode] : pending) {
        m_scheduler.cancel(decode.timeout);
        m_decoder.cancel(decode.decode);
    }
}

void ToneSynth::playClip(SharedPcm clip, double volume) {
    const host::Status played =
        m_output.play(std::move(clip), std::max(kSilentGain, volume), kClipStartDelaySeconds);
    if (!played) fallBack(played.error, volume);
}

void ToneSynth::fallBack(const QString& error, double volume) {
    qCDebug(lcReminder).noquote() << "custom sound unavailable, falling back to built-in:" << error;
    // Falls back at the caller's volume, so a quiet request stays quiet.
    playBuiltIn(kFallbackSound, volume);
}

void ToneSynth::playBuiltIn(std::string_view sound, double volume) {
    // Uses the output's own rate when it reports a positive one, otherwise 48000 Hz.
    const int rate = m_output.sampleRate() > 0 ? m_output.sampleRate() : kDefaultSampleRate;
    std::optional<PcmBuffer> rendered = renderSound(sound, volume, rate);
    if (!rendered) {
        qCDebug(lcReminder).noquote()
            << "sound unavailable:" << QStringLiteral("unknown sound \"%1\"").arg(toQString(sound));
        return;
    }
    const host::Status played =
        m_output.play(std::make_shared<const PcmBuffer>(std::move(*rendered)), 1.0, 0.0);
    if (!played) qCDebug(lcReminder).noquote() << "sound unavailable:" << played.error;
}

}  // namespace quorvel::guidance
