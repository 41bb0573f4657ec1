/*
 * Implementations of what the voice guide talks to that log every call, plus a holder for offline
 * synthesis requests that a test settles by hand. `RecordingSpeech` returns the configured voices,
 * logs utterances and counts cancels. Its `watchVoices` registers a callback and hands back a
 * remover, and `reportVoicesChanged` calls each watcher registered at that moment.
 * `FakeClipPlayer` gives each clip a rising id and keeps its bytes, volume and handlers, marking a
 * clip as stopped instead of removing it. `PendingSynthesis` keeps each request with its
 * completion callback until the test calls `answer` or `fail` with that request's index.
 */
#pragma once

// Recording stand-ins for what the voice guide talks to: the system's speech service, the clip
// player and the host's offline synthesis.

#include "guidance/voice_guide.h"

#include <QStringList>
#include <map>
#include <vector>

namespace quorvel::testing {

struct RecordingSpeech : guidance::SpeechService {
    bool available = true;
    std::vector<guidance::SystemVoice> voiceList;
    std::vector<guidance::Utterance> spoken;
    int cancels = 0;
    // Each watcher is keyed by its own id, so a remover erases exactly the watcher it was returned
    // for.
    std::map<int, std::function<void()>> watchers;
    int nextWatcher = 1;

    bool isAvailable() const override { return available; }
    std::vector<guidance::SystemVoice> voices() const override { return voiceList; }
    void speak(const guidance::Utterance& utterance) override { spoken.push_back(utterance); }
    void cancel() override { ++cancels; }
    std::function<void()> watchVoices(std::function<void()> changed) override {
        const int id = nextWatcher++;
        watchers.emplace(id, std::move(changed));
        // The remover captures `this`, so it may only be called while this object lives; calling
        // it twice does nothing the second time.
        return [this, id]() { watchers.erase(id); };
    }
    void reportVoicesChanged() {
        // The loop runs over a copy, so a watcher that subscribes or unsubscribes while being
        // called leaves the loop intact. Watchers removed during the loop are still called this
        // round.
        const auto copy = watchers;
        for (const auto& [id, changed] : copy) changed();
    }
};

struct FakeClipPlayer : guidance::ClipPlayer {
    struct Clip {
        QByteArray wav;
        double volume = 0;
        // The handlers are stored but never invoked here; a test reaches them through `clips` when
        // it wants to drive them.
        Handlers handlers;
        bool stopped = false;
    };
    bool canPlay = true;
    std::map<ClipId, Clip> clips;
    ClipId nextId = 1;

    bool canPlayClips() const override { return canPlay; }
    ClipId play(QByteArray wav, double volume, Handlers handlers) override {
        const ClipId id = nextId++;
        // Ids rise from 1, so iterating the map visits clips in the order they were started, which
        // `audible()` relies on.
        clips[id] = Clip{std::move(wav), volume, std::move(handlers), false};
        return id;
    }
    void stop(ClipId id) override {
        // An unknown id is ignored, and a stopped clip stays in the map with its flag set.
        if (clips.count(id)) clips[id].stopped = true;
    }
    // The clips played and not stopped, in the order they were started.
    std::vector<QByteArray> audible() const {
        std::vector<QByteArray> out;
        for (const auto& [id, clip] : clips) {
            if (!clip.stopped) out.push_back(clip.wav);
        }
        return out;
    }
};

// Holds every synthesis request until the test answers it.
struct PendingSynthesis {
    struct Request {
        QString text;
        QString voicePack;
        int ratePercent = 0;
        std::function<void(host::BridgeReply)> done;
    };
    std::vector<Request> requests;

    // The returned function captures `this`, so this holder must outlive every synthesis request
    // sent through it.
    guidance::OfflineSynthesis function() {
        return [this](const QString& text, const QString& voicePack, int ratePercent,
                      std::function<void(host::BridgeReply)> done) {
            // Requests are appended in arrival order; their position is the index that `answer`
            // and `fail` take.
            requests.push_back({text, voicePack, ratePercent, std::move(done)});
        };
    }
    // Answers request `index` with audio whose bytes are `wav`.
    void answer(std::size_t index, const QByteArray& wav) {
        // `at()` throws `std::out_of_range` for an index never requested. The reply carries the
        // bytes base64-encoded, with mime type `audio/wav`.
        requests.at(index).done(host::BridgeReply::success(
            {{"audioBase64", wav.toBase64().toStdString()}, {"mimeType", "audio/wav"}}));
    }
    void fail(std::size_t index, const QString& message) {
        requests.at(index).done(host::BridgeReply::failure(message));
    }
};

}  // namespace quorvel::testing
