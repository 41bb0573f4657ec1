/*
 * Wraps a speech service that the factory creates on first use and release() destroys. Watchers
 * registered here live in m_watchers apart from the service, and each created service gets one
 * watcher of its own that forwards voice changes to all of them. The shared m_alive flag, cleared
 * in the destructor, makes callbacks and stop functions that outlive this object do nothing.
 */
#include "guidance/on_demand_speech.h"

#include "host/logging.h"

#include <utility>

namespace quorvel::guidance {

OnDemandSpeechService::OnDemandSpeechService(Factory make, std::function<bool()> engineInstalled)
    : m_make(std::move(make)), m_engineInstalled(std::move(engineInstalled)) {}

// The flag is cleared before release(), so a voice-change notice raised during teardown is not
// forwarded.
OnDemandSpeechService::~OnDemandSpeechService() {
    *m_alive = false;
    release();
}

// Const, yet it creates the service on first call; that is why the service members are mutable.
SpeechService& OnDemandSpeechService::service() const {
    if (!m_service) {
        m_service = m_make();
        qCDebug(lcVoiceGuidance) << "system speech loaded";
        std::weak_ptr<bool> alive = m_alive;
        m_stopWatchingService = m_service->watchVoices([this, alive]() {
            if (const auto live = alive.lock(); live && *live) notifyWatchers();
        });
    }
    return *m_service;
}

void OnDemandSpeechService::prepare() const { service(); }

void OnDemandSpeechService::release() {
    if (!m_service) return;
    m_service->cancel();
    if (m_stopWatchingService) m_stopWatchingService();
    m_stopWatchingService = nullptr;
    m_service.reset();
    qCDebug(lcVoiceGuidance) << "system speech released";
}

void OnDemandSpeechService::followVoiceGuidance(bool systemVoiceOn) {
    // It releases only on a change from on to off, so a service made for the voice list while
    // guidance is off survives repeated off calls.
    const bool wasOn = std::exchange(m_voiceGuidanceOn, systemVoiceOn);
    if (systemVoiceOn) {
        prepare();
    } else if (wasOn) {
        release();
    }
}

void OnDemandSpeechService::releaseUnlessFollowing() {
    if (!m_voiceGuidanceOn) release();
}

// Once the service exists, it answers. Before that, the install probe runs at most once and is
// cached; without a probe, speech counts as available.
bool OnDemandSpeechService::isAvailable() const {
    if (m_service) return m_service->isAvailable();
    if (!m_installed) m_installed = m_engineInstalled ? m_engineInstalled() : true;
    return *m_installed;
}

// Availability is checked first, so an unavailable engine does not cause the service to be created
// just to list voices.
std::vector<SystemVoice> OnDemandSpeechService::voices() const {
    if (!isAvailable()) return {};
    return service().voices();
}

// Speaking creates the service if it does not exist yet.
void OnDemandSpeechService::speak(const Utterance& utterance) {
    service().speak(utterance);
}

void OnDemandSpeechService::cancel() {
    // Nothing is being said by a service that does not exist.
    if (m_service) m_service->cancel();
}

std::function<void()> OnDemandSpeechService::watchVoices(std::function<void()> changed) {
    const int id = m_nextWatcher++;
    m_watchers.emplace(id, std::move(changed));
    std::weak_ptr<bool> alive = m_alive;
    return [this, id, alive]() {
        if (const auto live = alive.lock(); live && *live) m_watchers.erase(id);
    };
}

void OnDemandSpeechService::notifyWatchers() const {
    // Copies: a watcher may stop watching while it is called.
    const auto watchers = m_watchers;
    for (const auto& [id, changed] : watchers) changed();
}

}  // namespace quorvel::guidance
