/*
 * Wraps Qt's text-to-speech object as a SpeechService. The constructor creates the engine, builds
 * two parallel lists from its voices (SystemVoice entries and Qt locale/voice pairs) and
 * subscribes to state and engine changes. speak() queues an utterance while the engine is speaking
 * or earlier ones are still waiting. onStateChanged() pops the next one once the engine leaves
 * Speaking or Paused, and sayNow() applies its voice, rate, pitch and volume before saying it. The
 * engineChanged handler reloads the voices and then calls each entry of m_watchers, which
 * watchVoices() fills.
 */
#include "guidance/system_speech.h"

#include "host/logging.h"

#include <QPointer>
#include <QTextToSpeech>
#include <algorithm>
#include <cmath>

namespace quorvel::guidance {

QtSpeechService::QtSpeechService(const QString& engine, QObject* parent) : QObject(parent) {
    // With no engine plugin, m_tts stays null. isAvailable() then returns false, and every other
    // method that touches m_tts checks it first.
    if (QTextToSpeech::availableEngines().isEmpty()) {
        qCDebug(lcVoiceGuidance) << "no system speech engine";
        return;
    }
    // Both constructors parent the engine to this service, so Qt deletes m_tts along with it.
    m_tts = engine.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(engine, this);
    m_engine = m_tts->engine();
    // An engine already in the Error state is kept but gets no voices and no connections.
    // isAvailable() may still accept it when the error reason is Playback or Input.
    if (m_tts->state() == QTextToSpeech::Error) {
        qCWarning(lcVoiceGuidance).noquote()
            << "system speech unavailable:" << m_tts->errorString();
        return;
    }
    loadVoices();
    qCDebug(lcVoiceGuidance).noquote() << "system speech:" << m_engine << "with" << m_voices.size()
                                       << "voices";
    // Every state change is a chance to start the next queued utterance.
    connect(m_tts, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { onStateChanged(state); });
    // An engine change invalidates both parallel voice lists, so they are rebuilt before any
    // watcher is told.
    connect(m_tts, &QTextToSpeech::engineChanged, this, [this]() {
        loadVoices();
        // Copies: a watcher may stop watching while it is called.
        const auto watchers = m_watchers;
        for (const auto& [id, changed] : watchers) changed();
    });
}

bool QtSpeechService::engineInstalled() {
    return !QTextToSpeech::availableEngines().isEmpty();
}

QtSpeechService::~QtSpeechService() {
    // Emptied before stopping, so a state change caused by the stop finds nothing to start.
    m_queue.clear();
    if (m_tts) m_tts->stop();
}

bool QtSpeechService::isAvailable() const {
    // Only the state tells: some engines report an initialisation error reason while working.
    return m_tts && (m_tts->state() != QTextToSpeech::Error ||
                     m_tts->errorReason() == QTextToSpeech::ErrorReason::Playback ||
                     m_tts->errorReason() == QTextToSpeech::ErrorReason::Input);
}

// Fills m_voices and m_qtVoices in step, one entry per locale and voice pair, so one index
// addresses both lists; sayNow() relies on this.
void QtSpeechService::loadVoices() {
    m_voices.clear();
    m_qtVoices.clear();
    // Qt lists the voices of one language at a time.
    const QLocale initialLocale = m_tts->locale();
    const QVoice initialVoice = m_tts->voice();
    // Each setLocale() can change the engine's current voice, which is why the locale and voice
    // are restored at the end.
    for (const QLocale& locale : m_tts->availableLocales()) {
        m_tts->setLocale(locale);
        for (const QVoice& voice : m_tts->availableVoices()) {
            SystemVoice entry;
            entry.lang = locale.bcp47Name();
            entry.name = voice.name();
            // Example: engine "e", language "en-GB" and voice "N" give "e:en-GB:N".
            entry.uri = m_engine + QLatin1Char(':') + entry.lang + QLatin1Char(':') + entry.name;
            // The voice that was current when loading began is the one marked as default.
            entry.isDefault = locale == initialLocale && voice == initialVoice;
            entry.isLocalService = true;  // Qt's engines all speak on this machine
            m_voices.push_back(entry);
            m_qtVoices.emplace_back(locale, voice);
        }
    }
    m_tts->setLocale(initialLocale);
    m_tts->setVoice(initialVoice);
}

// Maps a multiplier to Qt's scale. 2 gives 1, 1 gives 0 and 0.5 gives -1; 4 gives 2, clamped to 1.
// Zero, negative and NaN inputs all fail value > 0 and give -1.
double QtSpeechService::toQtScale(double value) {
    if (!(value > 0)) return -1;
    return std::clamp(std::log2(value), -1.0, 1.0);
}

void QtSpeechService::speak(const Utterance& utterance) {
    if (!isAvailable()) return;
    // Waits behind a running utterance and behind any earlier queued ones, so utterances are
    // spoken in the order they were requested.
    if (m_tts->state() == QTextToSpeech::Speaking || !m_queue.empty()) {
        m_queue.push_back(utterance);
        return;
    }
    sayNow(utterance);
}

void QtSpeechService::sayNow(const Utterance& utterance) {
    // A URI that is not in the current list leaves the voice that was set last in place.
    if (utterance.voiceUri) {
        const auto it = std::find_if(m_voices.begin(), m_voices.end(), [&](const SystemVoice& v) {
            return v.uri == *utterance.voiceUri;
        });
        if (it != m_voices.end()) {
            // The same index is valid in m_qtVoices because loadVoices() fills both lists
            // together.
            const auto& [locale, voice] = m_qtVoices[static_cast<std::size_t>(it - m_voices.begin())];
            // The locale is set first because setting it can change the voice; the voice is set
            // after it.
            if (m_tts->locale() != locale) m_tts->setLocale(locale);
            m_tts->setVoice(voice);
        }
    }
    // Utterance rate and pitch are multipliers, with 1 as normal.
    m_tts->setRate(toQtScale(utterance.rate));
    m_tts->setPitch(toQtScale(utterance.pitch));
    m_tts->setVolume(std::clamp(utterance.volume, 0.0, 1.0));
    m_tts->say(utterance.text);
}

void QtSpeechService::onStateChanged(int state) {
    // Any state other than Speaking or Paused counts as the end of the current utterance.
    if (state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused) return;
    if (state == QTextToSpeech::Error) {
        // A refused utterance fails silently; the next one in the queue still gets its turn.
        qCDebug(lcVoiceGuidance).noquote() << "system speech failed:" << m_tts->errorString();
    }
    if (m_queue.empty()) return;
    // Popped before sayNow(), so the queue no longer holds the utterance being spoken.
    const Utterance next = m_queue.front();
    m_queue.pop_front();
    sayNow(next);
}

void QtSpeechService::cancel() {
    m_queue.clear();
    if (m_tts) m_tts->stop();
}

std::function<void()> QtSpeechService::watchVoices(std::function<void()> changed) {
    // Ids start at 1 and only grow, so removing one watcher never removes another.
    const int id = m_nextWatcher++;
    m_watchers.emplace(id, std::move(changed));
    // The QPointer turns the returned remover into a no-op once the service has been destroyed.
    return [this, id, guard = QPointer<QtSpeechService>(this)]() {
        if (guard) m_watchers.erase(id);
    };
}

}  // namespace quorvel::guidance
