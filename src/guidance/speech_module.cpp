/*
 * Gives callers a speech service whether or not the speech module loads, falling back to one that
 * never speaks. It also offers a check for an installed engine that loads no module.
 */
#include "guidance/speech_backend.h"

#include <QCoreApplication>
#include <QDir>

namespace quorvel::guidance {

namespace {

// Reports itself as unavailable with no voices. Its watchVoices never calls the callback and
// returns an unsubscribe function that does nothing.
class NoSpeech final : public SpeechService {
public:
    bool isAvailable() const override { return false; }
    std::vector<SystemVoice> voices() const override { return {}; }
    void speak(const Utterance&) override {}
    void cancel() override {}
    std::function<void()> watchVoices(std::function<void()>) override { return []() {}; }
};

}  // namespace

SpeechModule& processSpeechModule() {
    static SpeechModule module(
        [] { return host::loadBackend<SpeechBackend>(kSpeechModuleName, kSpeechModuleEntry); });
    return module;
}

std::unique_ptr<SpeechService> makeSystemSpeech(SpeechModule& module) {
    if (const SpeechBackend* backend = module.get()) return backend->makeService();
    return std::make_unique<NoSpeech>();
}

// Returns true at the first Qt library path whose texttospeech subfolder holds any file, and false
// when no path has one.
bool systemSpeechEngineInstalled() {
    for (const QString& path : QCoreApplication::libraryPaths()) {
        const QDir plugins(path + QStringLiteral("/texttospeech"));
        if (!plugins.entryList(QDir::Files).isEmpty()) return true;
    }
    return false;
}

}  // namespace quorvel::guidance
