#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

// A block of audio samples as the tone code renders it and the decoder delivers it.
namespace quorvel::guidance {

struct PcmBuffer {
    int sampleRate = 0;  ///< frames per second
    int channels = 1;    ///< samples per frame
    /// Interleaved samples, nominally within -1..1 (one per channel per frame).
    std::vector<float> samples;

    qint64 frameCount() const {
        return channels > 0 ? static_cast<qint64>(samples.size()) / channels : 0;
    }
    double durationSeconds() const {
        return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0;
    }
    bool operator==(const PcmBuffer&) const = default;
};

/// Buffers are shared read-only between the clip cache and the voices that play them.
using SharedPcm = std::shared_ptr<const PcmBuffer>;

}  // namespace quorvel::guidance
