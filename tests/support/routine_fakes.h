/*
 * Implementations of the routine player's session, feedback and link-opener interfaces that log
 * every call into public fields, plus the guidance texts that the player tests compare against.
 * Tests set `inBreak`, `prefs`, `succeed` or `onRender` before driving the player, then read
 * `completions`, `cues`, `spoken` and `opened`. `routineServices` puts one `VirtualTime` in as
 * both scheduler and clock, together with the three recorders, into a `RoutinePlayer::Services`.
 * It stores their addresses, so each object passed must outlive every use of the returned
 * services.
 */
#pragma once

// Recording stand-ins for what the routine player talks to, and the guidance texts the tests of
// the player and of its card view check.

#include "guidance/routine_player.h"
#include "host/links.h"
#include "support/virtual_time.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::testing {

using guidance::RoutineFeedback;
using guidance::RoutineSession;

// Tests compare these texts exactly, so a change in the wording the player produces must be made
// here as well.
const QString kEyesGuidance = QStringLiteral(
    "Follow 20-20-20: look 20 feet away for 20 seconds, blink slowly 5 times, then roll "
    "shoulders once.");
const QString kMobilityGuidance = QStringLiteral(
    "Do 6 shoulder rolls each side, 8 bodyweight calf raises, and a 20-second hamstring stretch.");
const QString kHydrationGuidance = QStringLiteral(
    "Drink a full glass of water now, stand while drinking, and take 3 deep breaths before "
    "returning.");
const QString kLookAway = QStringLiteral("Look 20 feet away for 20 seconds.");

// `isBreak` answers from `inBreak`, which starts true, so a player built over a fresh session sees
// a break without any setup.
struct FakeSession : RoutineSession {
    bool inBreak = true;
    model::Preferences prefs{};
    std::vector<std::string> completions;
    // Empty by default, so `requestRender` does nothing until a test installs a hook, for example
    // one that counts renders.
    std::function<void()> onRender;
    bool isBreak() const override { return inBreak; }
    const model::Preferences& preferences() const override { return prefs; }
    // Keys are kept in call order and duplicates are kept, so a routine recorded twice shows up
    // twice.
    void recordRoutineCompletion(const std::string& statsKey) override {
        completions.push_back(statsKey);
    }
    void requestRender() override {
        if (onRender) onRender();
    }
};

// `spoken` and `spokenVolumes` grow together, so `spokenVolumes[i]` is the multiplier used for
// `spoken[i]`.
struct RecordingFeedback : RoutineFeedback {
    struct Cue {
        std::string sound;
        int volume;
        // The defaulted equality lets a test compare the whole `cues` vector with an expected list
        // in one assertion.
        bool operator==(const Cue&) const = default;
    };
    std::vector<Cue> cues;
    QStringList spoken;
    std::vector<double> spokenVolumes;
    // The preferences argument is ignored; only the sound name and volume are kept.
    void playCue(const model::Preferences&, const std::string& sound, int volume) override {
        cues.push_back({sound, volume});
    }
    void speak(const QString& text, double volumeMultiplier) override {
        spoken << text;
        spokenVolumes.push_back(volumeMultiplier);
    }
};

struct RecordingOpener : host::UrlOpener {
    bool succeed = true;
    QList<QUrl> opened;
    // The URL is logged even when `succeed` is false, so a failure path can still be checked for
    // the attempt it made.
    bool openUrl(const QUrl& url) override {
        opened << url;
        return succeed;
    }
};

// The player's services over these stand-ins, with the images under `root`.
inline guidance::RoutinePlayer::Services routineServices(VirtualTime& time, FakeSession& session,
                                                         RecordingFeedback& feedback,
                                                         RecordingOpener& opener, bool relaxed,
                                                         const QString& root) {
    guidance::RoutinePlayer::Services services;
    // The same `VirtualTime` serves as scheduler and clock, so advancing it moves `nowMs()` and
    // fires the player's timers in step.
    services.scheduler = &time;
    services.clock = &time;
    services.session = &session;
    services.feedback = &feedback;
    services.links = &opener;
    services.imageRoot = root;
    services.relaxedEnforcement = relaxed;
    return services;
}

}  // namespace quorvel::testing
