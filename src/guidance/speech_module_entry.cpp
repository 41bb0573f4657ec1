// The entry point of the module "quorvel-speech": the system's voices through Qt TextToSpeech.
#include "guidance/speech_backend.h"
#include "guidance/system_speech.h"
#include "host/logging.h"

// The module's own copy of the voice guidance log category (the application's is not visible
// here); the process-wide rules and handler apply to it alike.
Q_LOGGING_CATEGORY(lcVoiceGuidance, "quorvel.voice-guidance")

namespace {

using namespace quorvel::guidance;

const SpeechBackend kBackend{
    .makeService = []() -> std::unique_ptr<SpeechService> {
        return std::make_unique<QtSpeechService>();
    },
};

}  // namespace

extern "C" Q_DECL_EXPORT const SpeechBackend* quorvel_speech_backend() { return &kBackend; }
