#pragma once

#include <QString>

// Which facts about presence this desktop lets the app see, and the sentence Settings › General
// shows about it.
namespace quorvel::presence {

struct Capabilities {
    bool idle = false;      // time since the last input
    bool lock = false;      // the session's screen lock
    bool sleep = false;     // the machine going to sleep and waking
    bool playback = false;  // playback that keeps the screen awake (an idle inhibitor)

    bool any() const { return idle || lock || sleep; }
    Capabilities operator|(const Capabilities& other) const {
        return {idle || other.idle, lock || other.lock, sleep || other.sleep,
                playback || other.playback};
    }
    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// "Detecting idle time, screen lock and sleep." when all three are there, a sentence naming
// those that are otherwise, "Away detection is not available on this desktop." when none is.
QString statusText(const Capabilities& capabilities);

}  // namespace quorvel::presence
