#pragma once

#include "busy/microphone_backend.h"

// The recordings of a PulseAudio server (or PipeWire's PulseAudio service), through libpulse on
// a thread of its own while watched; the server's subscription events tell of each change, no
// polling. Built into the module "quorvel-microphone" (MicrophoneBackend::watch).
namespace quorvel::busy {

std::unique_ptr<RecordingWatch> watchRecordings(const QByteArray& server, QObject* target,
                                                std::function<void(int streams)> found);

}  // namespace quorvel::busy
