#pragma once

#include <QMetaType>

// The reasons a due break may wait: what the user is doing that a break would interrupt.
namespace quorvel::busy {

// In order of strength: when several hold at once, the first one named is the reason given.
enum class Kind {
    Presenting,    // a full-screen window of another application is active
    InCall,        // another application records from the microphone
    DoNotDisturb,  // the desktop's do-not-disturb is on
};

}  // namespace quorvel::busy

Q_DECLARE_METATYPE(quorvel::busy::Kind)
