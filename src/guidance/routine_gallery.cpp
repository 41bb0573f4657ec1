/*
 * Finds each routine's numbered gallery images by probing candidate paths one at a time, and falls
 * back to the routine's static images when none load. load creates a Probe record with the
 * candidates, the images found so far and the next index, registers it in m_probes, and schedules
 * probeNext. Each probeNext call tests one path and stops at the first missing image or at a probe
 * error. finish then moves the result into m_gallery and reports the count through the onLoaded
 * callback. images() serves the cached list, or the static images while nothing non-empty is
 * cached.
 */
#include "guidance/routine_gallery.h"

#include "guidance/guidance_logging.h"
#include "guidance/routine_catalogue.h"

#include <QFileInfo>
#include <QImageReader>

namespace quorvel::guidance {

namespace {

QStringList staticImages(const std::string& key) {
    QStringList images;
    // Unknown keys give an empty list rather than the images of getRoutine's fallback routine.
    if (!isRoutineKey(key)) return images;
    for (const auto& path : routineStaticImages(getRoutine(key))) {
        images << QString::fromStdString(path);
    }
    return images;
}

}  // namespace

ImageProbe imageProbeUnder(const QString& root) {
    return [root](const QString& path) -> host::Result<bool> {
        const QString file = root + path;
        // A reader over a missing file tries the name with every image format's ending, which
        // loads every image format plugin: most candidates are missing, so look first.
        if (!QFileInfo::exists(file)) return host::Result<bool>::of(false);
        QImageReader reader(file);
        if (reader.canRead()) return host::Result<bool>::of(true);
        // Only a device error on a file that still exists counts as a probe failure; a file that
        // exists but is not a readable image counts as missing, which ends the gallery there.
        if (reader.error() == QImageReader::DeviceError && QFileInfo::exists(file)) {
            return host::Result<bool>::failure(reader.errorString());
        }
        return host::Result<bool>::of(false);
    };
}

struct RoutineGallery::Probe {
    QStringList candidates;
    QStringList found;
    int next = 0;
};

RoutineGallery::RoutineGallery(host::Scheduler* scheduler, ImageProbe probe, LoadedFn onLoaded)
    : m_scheduler(scheduler), m_probe(std::move(probe)), m_onLoaded(std::move(onLoaded)) {}

QStringList RoutineGallery::images(const std::string& key) const {
    // An empty cached list is passed over, although finish already puts the static images in place
    // of an empty result.
    if (const auto it = m_gallery.find(key); it != m_gallery.end() && !it->second.isEmpty()) {
        return it->second;
    }
    return staticImages(key);
}

void RoutineGallery::load(const std::string& key) {
    if (!isRoutineKey(key)) return;
    // A cached result (even an empty one) is final for this run; a probe in flight will
    // re-render when it lands.
    if (m_gallery.count(key) || m_probes.count(key)) return;
    auto probe = std::make_shared<Probe>();
    for (const auto& path : routineGalleryCandidates(getRoutine(key))) {
        probe->candidates << QString::fromStdString(path);
    }
    m_probes[key] = probe;
    scheduleNext(key, probe);
}

void RoutineGallery::scheduleNext(const std::string& key, std::shared_ptr<Probe> probe) {
    // One image per turn of the event loop.
    if (m_scheduler) {
        m_scheduler->singleShot(0, [this, key, probe]() { probeNext(key, probe); });
    } else {
        // Without a scheduler the whole probe runs inside load, with one nested call per image
        // found.
        probeNext(key, probe);
    }
}

void RoutineGallery::probeNext(const std::string& key, std::shared_ptr<Probe> probe) {
    const auto inFlight = m_probes.find(key);
    // A probe that was erased from m_probes, or replaced there, since it was scheduled stops here;
    // the shared_ptr captured in the callback keeps its record alive until then.
    if (inFlight == m_probes.end() || inFlight->second != probe) return;
    if (probe->next >= probe->candidates.size()) {
        finish(key, probe->found);
        return;
    }
    const QString path = probe->candidates.at(probe->next++);
    const host::Result<bool> loaded = m_probe(path);
    // A probe error discards any images already found, and the routine gets its static images
    // instead.
    if (!loaded) {
        qCDebug(lcRoutine).noquote()
            << "image gallery probe failed:" << QString::fromStdString(key) << loaded.error;
        finish(key, {});
        return;
    }
    // The first missing number ends the gallery: with 1 and 2 present and 3 missing, the gallery
    // is 1 and 2 even if 4 exists.
    if (!*loaded.value) {
        finish(key, probe->found);
        return;
    }
    probe->found << path;
    scheduleNext(key, probe);
}

void RoutineGallery::finish(const std::string& key, QStringList images) {
    // Erasing the probe first makes later load calls see the key as cached rather than in flight;
    // the count passed on is that of the list actually stored.
    m_probes.erase(key);
    if (images.isEmpty()) images = staticImages(key);
    const int count = static_cast<int>(images.size());
    m_gallery[key] = std::move(images);
    if (m_onLoaded) m_onLoaded(key, count);
}

}  // namespace quorvel::guidance
