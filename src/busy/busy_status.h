#pragma once

#include <QString>

// Which busy signals this desktop lets the app see, and the sentence Settings › General shows
// about them.
namespace quorvel::busy {

struct Capabilities {
    bool presenting = false;
    bool inCall = false;
    bool doNotDisturb = false;

    bool any() const { return presenting || inCall || doNotDisturb; }
    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// "Holding breaks while presenting, in a call or in do-not-disturb." when all three are there, a
// sentence naming those that are otherwise, "Nothing on this desktop tells when you are busy."
// when none is.
QString statusText(const Capabilities& capabilities);

}  // namespace quorvel::busy
