#pragma once

#include "guidance/sound_backend.h"

#include <memory>

namespace quorvel::guidance {

// Durations from the platform's audio decoder over the file's bytes (at most what the caller
// allows, read at once), which decodes away from the UI thread and is released as soon as it
// answered, failed or was cancelled. A read answers with the duration as soon as the decoder
// reports one, else with the length of what it decoded.
std::unique_ptr<AudioDurationProbe> makeQtDurationProbe();

}  // namespace quorvel::guidance
