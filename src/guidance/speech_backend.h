#pragma once

#include "guidance/voice_guide.h"
#include "host/module_loader.h"

#include <memory>

// The system's speech voices live in the module "quorvel-speech", which links Qt TextToSpeech;
// OnDemandSpeechService loads it the first time something is said or the voices are listed.
namespace quorvel::guidance {

struct SpeechBackend {
    std::unique_ptr<SpeechService> (*makeService)();
};

inline constexpr char kSpeechModuleName[] = "quorvel-speech";
inline constexpr char kSpeechModuleEntry[] = "quorvel_speech_backend";

using SpeechModule = host::LazyModule<SpeechBackend>;

// The process' speech module, loaded from disk on first use.
SpeechModule& processSpeechModule();

// The module's speech service, loading the module now; without the module, a service that is not
// available (no voices, says nothing), as on a machine without a speech engine.
std::unique_ptr<SpeechService> makeSystemSpeech(SpeechModule& module);

// A speech engine is installed: Qt's plugin folders hold a text-to-speech plugin. Loads nothing.
bool systemSpeechEngineInstalled();

}  // namespace quorvel::guidance
