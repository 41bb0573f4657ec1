/*
 * Provides the rules that choose and describe speech voices and build spoken texts, and
 * VoiceGuide, which speaks either through an offline synthesiser and clip player or through a
 * system SpeechService. speakGuidance() drops disabled or blank requests, then sends the text to
 * speakOffline() or speakSystem() according to the preferred engine. The offline path numbers each
 * request with m_generation and carries that number through the asynchronous synthesis.
 * playAnswer() can then drop answers overtaken by a newer request or by stopVoiceGuidance().
 * Callbacks capture the shared m_alive flag, which the destructor clears so that late callbacks
 * return.
 */
#include "guidance/voice_guide.h"

#include "host/logging.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace quorvel::guidance {

namespace {

// Matched against whole words of the name, so "emma" matches "Emma (UK)" but not "Gemma".
const QSet<QString>& femaleWords() {
    static const QSet<QString> words = {
        QStringLiteral("female"),   QStringLiteral("woman"),    QStringLiteral("girl"),
        QStringLiteral("aria"),     QStringLiteral("ava"),      QStringLiteral("allison"),
        QStringLiteral("anita"),    QStringLiteral("anna"),     QStringLiteral("catherine"),
        QStringLiteral("clara"),    QStringLiteral("elsa"),     QStringLiteral("emma"),
        QStringLiteral("eva"),      QStringLiteral("hazel"),    QStringLiteral("heera"),
        QStringLiteral("jane"),     QStringLiteral("jenny"),    QStringLiteral("karen"),
        QStringLiteral("katja"),    QStringLiteral("linda"),    QStringLiteral("maya"),
        QStringLiteral("mia"),      QStringLiteral("natasha"),  QStringLiteral("olivia"),
        QStringLiteral("saara"),    QStringLiteral("sabrina"),  QStringLiteral("samantha"),
        QStringLiteral("sarah"),    QStringLiteral("sofia"),    QStringLiteral("sonia"),
        QStringLiteral("sophia"),   QStringLiteral("susan"),    QStringLiteral("victoria"),
        QStringLiteral("zira"),
    };
    return words;
}

const QSet<QString>& maleWords() {
    static const QSet<QString> words = {
        QStringLiteral("male"),    QStringLiteral("man"),     QStringLiteral("boy"),
        QStringLiteral("alex"),    QStringLiteral("arthur"),  QStringLiteral("daniel"),
        QStringLiteral("david"),   QStringLiteral("george"),  QStringLiteral("guy"),
        QStringLiteral("james"),   QStringLiteral("john"),    QStringLiteral("liam"),
        QStringLiteral("mark"),    QStringLiteral("michael"), QStringLiteral("oliver"),
        QStringLiteral("paul"),    QStringLiteral("peter"),   QStringLiteral("richard"),
        QStringLiteral("ryan"),    QStringLiteral("thomas"),  QStringLiteral("tom"),
    };
    return words;
}

// Matched as substrings of the name or URI, unlike the gender words.
constexpr const char* kNaturalStyleMarkers[] = {"natural", "neural", "enhanced", "studio",
                                                "online"};

// Clamps `value` into lo..hi; a value that is not a number gives `lo`.
double clampOrLow(double value, double lo, double hi) {
    // std::clamp would pass a NaN through unchanged, so NaN is mapped to lo first.
    if (std::isnan(value)) return lo;
    return std::clamp(value, lo, hi);
}

QString trimmedText(const std::string& text) {
    return QString::fromStdString(text).trimmed();
}

}  // namespace

// ---- rules --------------------------------------------------------------------------------

QString guessVoiceGender(const QString& name) {
    const QString lowered = name.trimmed().toLower();
    if (lowered.isEmpty()) return QStringLiteral("unknown");
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    // Example: "Voice Jenny-2 (en-US)" splits into voice, jenny, 2, en and us, and is guessed
    // female.
    const QStringList words = lowered.split(separators, Qt::SkipEmptyParts);
    const auto anyIn = [&words](const QSet<QString>& list) {
        return std::any_of(words.begin(), words.end(),
                           [&list](const QString& word) { return list.contains(word); });
    };
    // The female list is checked first, so a name with words from both lists counts as female.
    if (anyIn(femaleWords())) return QStringLiteral("female");
    if (anyIn(maleWords())) return QStringLiteral("male");
    return QStringLiteral("unknown");
}

bool isNaturalStyleVoice(const SystemVoice& voice) {
    const QString name = voice.name.trimmed().toLower();
    const QString uri = voice.uri.trimmed().toLower();
    return std::any_of(std::begin(kNaturalStyleMarkers), std::end(kNaturalStyleMarkers),
                       [&](const char* marker) {
                           const QLatin1String m(marker);
                           // A plain substring test, so a marker counts even inside a longer word.
                           return name.contains(m) || uri.contains(m);
                       });
}

// Returns an index into `voices`. Tests are tried in order and the first voice passing the
// earliest test wins, so list order breaks ties.
std::optional<std::size_t> bestVoice(const std::vector<SystemVoice>& voices) {
    if (voices.empty()) return std::nullopt;
    using Test = bool (*)(const SystemVoice&, bool natural);
    // Natural-style voices outrank all others. Within each group, local and default beats local,
    // which beats default.
    static const Test preferences[] = {
        [](const SystemVoice& v, bool natural) {
            return natural && v.isLocalService && v.isDefault;
        },
        [](const SystemVoice& v, bool natural) { return natural && v.isLocalService; },
        [](const SystemVoice& v, bool natural) { return natural && v.isDefault; },
        [](const SystemVoice&, bool natural) { return natural; },
        [](const SystemVoice& v, bool) { return v.isDefault && v.isLocalService; },
        [](const SystemVoice& v, bool) { return v.isLocalService; },
        [](const SystemVoice& v, bool) { return v.isDefault; },
    };
    std::vector<bool> natural;
    natural.reserve(voices.size());
    // Worked out once per voice rather than once per test.
    for (const SystemVoice& voice : voices) natural.push_back(isNaturalStyleVoice(voice));
    for (const Test test : preferences) {
        for (std::size_t i = 0; i < voices.size(); ++i) {
            if (test(voices[i], natural[i])) return i;
        }
    }
    // No voice passes any test, so the first one is chosen.
    return 0;
}

std::optional<SystemVoice> chooseSystemVoice(const std::vector<SystemVoice>& voices,
                                             const model::Preferences& preferences) {
    const QString preferredUri = trimmedText(preferences.voiceGuidancePreferredVoiceUri);
    // A preferred URI that is not in the list falls through to the gender and quality rules.
    if (!preferredUri.isEmpty()) {
        const auto it = std::find_if(voices.begin(), voices.end(), [&](const SystemVoice& v) {
            return v.uri == preferredUri;
        });
        if (it != voices.end()) return *it;
    }
    const std::string& gender = preferences.voiceGuidancePreferredGender;
    // Any other gender value skips the filter. If no voice's name is guessed as the wanted gender,
    // bestVoice() returns nothing and all voices are considered.
    if (gender == "female" || gender == "male") {
        const QString wanted = QString::fromStdString(gender);
        std::vector<SystemVoice> matching;
        std::copy_if(voices.begin(), voices.end(), std::back_inserter(matching),
                     [&](const SystemVoice& v) { return guessVoiceGender(v.name) == wanted; });
        if (const auto best = bestVoice(matching)) return matching[*best];
    }
    if (const auto best = bestVoice(voices)) return voices[*best];
    // Reached only when `voices` is empty.
    return std::nullopt;
}

std::vector<VoiceDescription> describeVoices(const std::vector<SystemVoice>& voices) {
    std::vector<VoiceDescription> described;
    described.reserve(voices.size());
    for (const SystemVoice& voice : voices) {
        described.push_back({voice, isNaturalStyleVoice(voice), guessVoiceGender(voice.name)});
    }
    // The order is natural style first, then default voices, then language and name compared
    // locale-aware. stable_sort keeps the service's order among voices that are equal on every
    // key.
    std::stable_sort(described.begin(), described.end(),
                     [](const VoiceDescription& a, const VoiceDescription& b) {
                         if (a.isNaturalStyle != b.isNaturalStyle) return a.isNaturalStyle;
                         if (a.voice.isDefault != b.voice.isDefault) return a.voice.isDefault;
                         if (const int byLang =
                                 QString::localeAwareCompare(a.voice.lang, b.voice.lang)) {
                             return byLang < 0;
                         }
                         return QString::localeAwareCompare(a.voice.name, b.voice.name) < 0;
                     });
    return described;
}

QString breakScript(const QString& quote, const QString& attribution) {
    QStringList parts = {QStringLiteral("Time to stand up."),
                         QStringLiteral("You've been sitting for a while. Take a short break and "
                                        "move.")};
    const QString text = quote.trimmed();
    if (!text.isEmpty()) {
        // Built-in quotes end with a full stop already; the spoken text keeps both.
        QString spoken = text + QLatin1Char('.');
        const QString author = attribution.trimmed();
        if (!author.isEmpty()) spoken += QStringLiteral(" Quote by ") + author + QLatin1Char('.');
        parts << spoken;
    }
    return parts.join(QLatin1Char(' '));
}

QString routineScript(const Routine& routine) {
    QStringList steps;
    int number = 0;
    for (const RoutineStep& step : routine.steps) {
        // Example: label "Neck", summary "Loosen up" and one step "Roll shoulders" give "Neck.
        // Loosen up. Step 1: Roll shoulders."; with no steps the trailing space is trimmed.
        steps << QStringLiteral("Step %1: %2.").arg(++number).arg(QString::fromStdString(step.text));
    }
    const QString head = QString::fromStdString(routine.label) + QStringLiteral(". ") +
                         QString::fromStdString(routine.summary) + QStringLiteral(". ");
    return (head + steps.join(QLatin1Char(' '))).trimmed();
}

QString reasonText(const QString& error) {
    const QString text = error.trimmed();
    // An empty or all-space error becomes "Unknown error".
    return text.isEmpty() ? QStringLiteral("Unknown error") : text;
}

int baseRatePercent(const model::Preferences& preferences) {
    // The rate percentage is held to 60..140 and, below, the volume percentage to 0..100.
    return std::clamp(preferences.voiceGuidanceRatePercent, 60, 140);
}

int baseVolumePercent(const model::Preferences& preferences) {
    return std::clamp(preferences.voiceGuidanceVolumePercent, 0, 100);
}

OfflineRequest offlineRequest(const model::Preferences& preferences, const SpeakOptions& options) {
    // A NaN multiplier counts as the low bound: the rate then uses 0.5 and the volume 0, which is
    // silent.
    const double rateMultiplier = clampOrLow(options.rateMultiplier, 0.5, 2);
    const double volumeMultiplier = clampOrLow(options.volumeMultiplier, 0, 2);
    OfflineRequest request;
    request.ratePercent =
        static_cast<int>(std::lround(baseRatePercent(preferences) * rateMultiplier));
    request.clipVolume =
        std::clamp(baseVolumePercent(preferences) / 100.0 * volumeMultiplier, 0.0, 1.0);
    return request;
}

Utterance systemUtterance(const QString& text, const model::Preferences& preferences,
                          const SpeakOptions& options) {
    Utterance utterance;
    utterance.text = text;
    // The rate is a multiplier with 1 as normal. 60 % × 1 gives 0.6, while 60 % × 0.5 = 0.3 is
    // raised to 0.5; a NaN product also gives 0.5.
    utterance.rate = clampOrLow(baseRatePercent(preferences) / 100.0 * options.rateMultiplier,
                                0.5, 2);
    utterance.volume =
        clampOrLow(baseVolumePercent(preferences) / 100.0 * options.volumeMultiplier, 0, 1);
    // A NaN pitch gives 0.5.
    utterance.pitch = clampOrLow(options.pitch, 0.5, 2);
    return utterance;
}

// ---- the guide ----------------------------------------------------------------------------

VoiceGuide::VoiceGuide(Services services) : m_services(std::move(services)) {}

VoiceGuide::~VoiceGuide() {
    *m_alive = false;
    if (m_currentClip && m_services.clips) m_services.clips->stop(*m_currentClip);
}

bool VoiceGuide::isVoiceGuidanceSupported(const std::string& engine) const {
    if (engine == kOfflineEngine) {
        // The offline engine needs a synthesis function, a clip player and a player that says it
        // can play clips.
        return m_services.synthesize && m_services.clips && m_services.clips->canPlayClips();
    }
    return m_services.speech && m_services.speech->isAvailable();
}

std::vector<VoiceDescription> VoiceGuide::listSystemVoices() const {
    if (!m_services.speech || !m_services.speech->isAvailable()) return {};
    return describeVoices(m_services.speech->voices());
}

std::function<void()> VoiceGuide::onSystemVoicesChanged(std::function<void()> changed) {
    // Without a speech service, the returned remover does nothing.
    if (!m_services.speech) return []() {};
    return m_services.speech->watchVoices(std::move(changed));
}

void VoiceGuide::stopVoiceGuidance() {
    // Bumping the generation makes any synthesis answer still on its way be dropped.
    ++m_generation;
    if (m_currentClip) {
        const ClipPlayer::ClipId id = *m_currentClip;
        // Reset before stop(), so handlers that stop() may trigger find no current clip to
        // release.
        m_currentClip.reset();
        if (m_services.clips) m_services.clips->stop(id);
    }
    if (m_services.speech && m_services.speech->isAvailable()) m_services.speech->cancel();
}

bool VoiceGuide::speakGuidance(const QString& text, const model::Preferences& preferences,
                               SpeakOptions options) {
    if (!preferences.voiceGuidanceEnabled) return false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    // Any engine name other than kOfflineEngine goes to system speech.
    if (preferences.voiceGuidanceEngine == kOfflineEngine) {
        return speakOffline(trimmed, preferences, options);
    }
    return speakSystem(trimmed, preferences, options);
}

bool VoiceGuide::speakOffline(const QString& text, const model::Preferences& preferences,
                              const SpeakOptions& options) {
    if (!isVoiceGuidanceSupported(kOfflineEngine)) return false;
    if (options.interrupt) stopVoiceGuidance();
    // When the request interrupts, stopVoiceGuidance() has already bumped the generation; this
    // request then takes the next number.
    const std::uint64_t generation = ++m_generation;
    const OfflineRequest request = offlineRequest(preferences, options);
    m_services.synthesize(
        text, QString::fromStdString(preferences.voiceGuidanceOfflineVoicePack),
        request.ratePercent,
        [this, alive = m_alive, generation, volume = request.clipVolume,
         options](host::BridgeReply reply) {
            // The guide may be gone by the time synthesis answers; the shared flag detects this.
            if (!*alive) return;
            if (!reply.ok) {
                qCCritical(lcVoiceGuidance).noquote() << "offline synthesis failed" << reply.error;
                if (options.onError) {
                    options.onError(QStringLiteral("Offline synthesis failed: ") +
                                    reasonText(reply.error));
                }
                return;
            }
            // A successful answer is still dropped in playAnswer() if a newer generation exists.
            playAnswer(generation, reply, volume, options);
        });
    return true;
}

void VoiceGuide::playAnswer(std::uint64_t generation, const host::BridgeReply& reply,
                            double volume, const SpeakOptions& options) {
    // A newer request, or a stop, came after this one was sent.
    if (generation != m_generation) return;
    const auto field = [&reply](const char* key) {
        const auto it = reply.result.is_object() ? reply.result.find(key) : reply.result.end();
        // A missing key, a result that is not an object or a value that is not a string all give
        // an empty string.
        return it != reply.result.end() && it->is_string()
                   ? QString::fromStdString(it->get<std::string>())
                   : QString();
    };
    const QByteArray wav = QByteArray::fromBase64(field("audioBase64").toLatin1());

    // Shared with the handlers because the id is known only after play() returns and is filled in
    // then; a handler that runs before that sees 0.
    auto id = std::make_shared<ClipPlayer::ClipId>(0);
    ClipPlayer::Handlers handlers;
    handlers.started = [alive = m_alive, options]() {
        if (*alive && options.onPlaybackStart) options.onPlaybackStart();
    };
    // Each handler releases only its own clip; releaseClip() leaves m_currentClip alone once a
    // newer clip has replaced it.
    handlers.ended = [this, alive = m_alive, id]() {
        if (*alive) releaseClip(*id);
    };
    handlers.failed = [this, alive = m_alive, id, options]() {
        if (!*alive) return;
        releaseClip(*id);
        if (options.onError) options.onError(QStringLiteral("Offline audio playback failed."));
    };
    handlers.refused = [this, alive = m_alive, id, options](const QString& reason) {
        if (!*alive) return;
        qCCritical(lcVoiceGuidance).noquote() << "offline audio playback failed" << reason;
        releaseClip(*id);
        if (options.onError) {
            options.onError(QStringLiteral("Offline audio playback failed: ") + reasonText(reason));
        }
    };
    *id = m_services.clips->play(wav, volume, std::move(handlers));
    m_currentClip = *id;
}

void VoiceGuide::releaseClip(ClipPlayer::ClipId id) {
    if (m_currentClip == id) m_currentClip.reset();
}

bool VoiceGuide::speakSystem(const QString& text, const model::Preferences& preferences,
                             const SpeakOptions& options) {
    SpeechService* speech = m_services.speech;
    if (!speech || !speech->isAvailable()) return false;
    // Cancels only the service's speech; the generation and any offline clip are left untouched.
    if (options.interrupt) speech->cancel();
    Utterance utterance = systemUtterance(text, preferences, options);
    // When no voice is chosen, the utterance carries no voiceUri.
    if (const auto voice = chooseSystemVoice(speech->voices(), preferences)) {
        utterance.voiceUri = voice->uri;
    }
    speech->speak(utterance);
    // Runs as soon as speak() returns, without waiting for any signal from the service.
    if (options.onPlaybackStart) options.onPlaybackStart();
    return true;
}

}  // namespace quorvel::guidance
