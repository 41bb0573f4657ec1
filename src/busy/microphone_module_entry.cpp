// The entry point of the module "quorvel-microphone": the recordings of the sound server.
#include "busy/pulse_recordings.h"

extern "C" Q_DECL_EXPORT const quorvel::busy::MicrophoneBackend* quorvel_microphone_backend() {
    static const quorvel::busy::MicrophoneBackend backend{.watch = &quorvel::busy::watchRecordings};
    return &backend;
}
