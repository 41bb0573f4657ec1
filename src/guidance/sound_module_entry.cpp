// The entry point of the module "quorvel-sound": Qt Multimedia's output, decoder and duration
// reader behind the application's sound interfaces.
#include "guidance/qt_duration_probe.h"
#include "guidance/qt_sound_output.h"
#include "guidance/sound_backend.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace {

using namespace quorvel::guidance;

const SoundBackend kBackend{
    .makeOutput = []() -> std::unique_ptr<SoundOutput> { return std::make_unique<QtSoundOutput>(); },
    .makeDecoder = []() -> std::unique_ptr<ClipDecoder> { return std::make_unique<QtClipDecoder>(); },
    .makeDurationProbe = &makeQtDurationProbe,
    .hasAudioOutput = []() { return !QMediaDevices::audioOutputs().isEmpty(); },
};

}  // namespace

extern "C" Q_DECL_EXPORT const SoundBackend* quorvel_sound_backend() { return &kBackend; }
