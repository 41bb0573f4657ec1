#pragma once

#include "guidance/voice_guide.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel::guidance {

// A speech service that is made only when something needs it: speaking, or the voice list (the
// Sound tab). Whether speech can be had at all is answered from a cheap probe (is an engine
// installed?) until the service exists, so a screen that only shows "is voice available" loads
// nothing. release() drops the service again (voice guidance turned off); its watchers stay and
// follow the next one.
class OnDemandSpeechService final : public SpeechService {
public:
    using Factory = std::function<std::unique_ptr<SpeechService>()>;
    // `engineInstalled` is asked at most once, the first time availability is wanted before the
    // service exists.
    OnDemandSpeechService(Factory make, std::function<bool()> engineInstalled);
    ~OnDemandSpeechService() override;

    bool isAvailable() const override;
    std::vector<SystemVoice> voices() const override;
    void speak(const Utterance& utterance) override;
    void cancel() override;
    std::function<void()> watchVoices(std::function<void()> changed) override;

    // Makes the service now (voice guidance was turned on: the first words should not wait).
    void prepare() const;
    // Stops what is said and drops the service.
    void release();
    // Follows the user's choice of system voice guidance (on, with the system engine): made when
    // it is on, dropped when it goes off. A service made for the voice list while guidance is
    // off stays until guidance has been on and goes off again.
    void followVoiceGuidance(bool systemVoiceOn);
    // Drops a service made for the voice list or a trial while guidance is off (the window that
    // asked for it has closed).
    void releaseUnlessFollowing();
    bool isLoaded() const { return m_service != nullptr; }

private:
    SpeechService& service() const;
    void notifyWatchers() const;

    Factory m_make;
    std::function<bool()> m_engineInstalled;
    mutable std::optional<bool> m_installed;
    mutable std::unique_ptr<SpeechService> m_service;
    mutable std::function<void()> m_stopWatchingService;
    std::map<int, std::function<void()>> m_watchers;
    int m_nextWatcher = 1;
    bool m_voiceGuidanceOn = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quorvel::guidance
