#pragma once

#include "host/clock.h"
#include "host/window_system.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quorvel::guidance {

// Whether an application-relative image path ("/images/routines/…") resolves to a displayable
// image. A failure is an error of the probe itself (not a missing image).
using ImageProbe = std::function<host::Result<bool>(const QString& path)>;

// Images under `root` (":" for the compiled-in resources, or a folder): loads each one with
// QImageReader. A file that exists but cannot be opened is a probe failure.
ImageProbe imageProbeUnder(const QString& root);

// The pictures each routine's card steps through: its numbered gallery images as far as they
// load, else its static images. A routine's gallery is probed once per run, one image per turn
// of the event loop, so a large gallery never holds up the screen.
class RoutineGallery {
public:
    // Told when a routine's probe is over, with the number of images the routine now shows.
    using LoadedFn = std::function<void(const std::string& key, int count)>;

    RoutineGallery(host::Scheduler* scheduler, ImageProbe probe, LoadedFn onLoaded);
    RoutineGallery(const RoutineGallery&) = delete;
    RoutineGallery& operator=(const RoutineGallery&) = delete;

    // Starts probing a routine's gallery, unless it is known or being probed already.
    void load(const std::string& key);
    // The image list the card shows for a routine: its probed gallery, else its static images.
    QStringList images(const std::string& key) const;
    bool isCached(const std::string& key) const { return m_gallery.count(key) > 0; }

private:
    struct Probe;

    void scheduleNext(const std::string& key, std::shared_ptr<Probe> probe);
    void probeNext(const std::string& key, std::shared_ptr<Probe> probe);
    void finish(const std::string& key, QStringList images);

    host::Scheduler* m_scheduler;
    ImageProbe m_probe;
    LoadedFn m_onLoaded;
    std::map<std::string, QStringList> m_gallery;
    std::map<std::string, std::shared_ptr<Probe>> m_probes;
};

}  // namespace quorvel::guidance
