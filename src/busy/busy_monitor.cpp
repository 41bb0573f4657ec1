/*
 * Keeps the busy sources in one owned list, and connects each so that its busyChanged is logged
 * and passed on as changed(). start() opens each source this desktop offers. startWatching() and
 * stopWatching() pass on to every source, and a source added while watching starts at once. busy()
 * tries the kinds from strongest to weakest and returns the first one that is allowed and that
 * some source reports.
 */
#include "busy/busy_monitor.h"

#include "busy/busy_logging.h"
#include "busy/do_not_disturb_source.h"
#include "busy/microphone_source.h"
#include "busy/x11_fullscreen_source.h"

namespace quorvel::busy {

namespace {

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Presenting:
            return "presenting";
        case Kind::InCall:
            return "in a call";
        case Kind::DoNotDisturb:
            return "do-not-disturb";
    }
    return "";
}

bool among(const Capabilities& kinds, Kind kind) {
    switch (kind) {
        case Kind::Presenting:
            return kinds.presenting;
        case Kind::InCall:
            return kinds.inCall;
        case Kind::DoNotDisturb:
            return kinds.doNotDisturb;
    }
    return false;
}

}  // namespace

BusyMonitor::BusyMonitor(QObject* parent) : QObject(parent) {}

BusyMonitor::~BusyMonitor() = default;

void BusyMonitor::start(const QByteArray& x11Display, bool waylandSession,
                        QDBusConnection sessionBus, const QByteArray& soundServer) {
    // On a Wayland session the X server sees only X clients' windows.
    if (!waylandSession && !x11Display.isEmpty()) {
        // open's result is tested as a pointer, so an empty result adds nothing.
        if (auto source = X11FullscreenSource::open(x11Display)) addSource(std::move(source));
    }
    if (auto source = MicrophoneSource::open(soundServer)) addSource(std::move(source));
    if (auto source = DoNotDisturbSource::open(sessionBus)) addSource(std::move(source));
    // Prints the source names, or "none" when no source opened, followed by the sentence
    // statusText() gives for their kinds.
    qCInfo(lcBusy).noquote() << "sources:"
                             << (m_sources.empty() ? QStringLiteral("none")
                                                   : sourceNames().join(QStringLiteral(", ")))
                             << "-" << statusText();
}

void BusyMonitor::addSource(std::unique_ptr<BusySource> source) {
    BusySource* raw = source.get();
    // The unique_ptr in m_sources owns the source, so it is taken from any Qt parent that would
    // also delete it.
    raw->setParent(nullptr);
    connect(raw, &BusySource::busyChanged, this, [this, raw](bool on) {
        // Listeners get only changed() and must ask busy() for the state. The log line names the
        // kind and whether it went on or off.
        qCInfo(lcBusy) << kindName(raw->kind()) << (on ? "on" : "off");
        emit changed();
    });
    m_sources.push_back(std::move(source));
    // A source added after startWatching() begins at once, in step with the others.
    if (m_watching) raw->startWatching();
}

void BusyMonitor::startWatching() {
    // Repeated calls do nothing, so no source is started twice.
    if (m_watching) return;
    m_watching = true;
    for (const auto& source : m_sources) source->startWatching();
}

void BusyMonitor::stopWatching() {
    if (!m_watching) return;
    m_watching = false;
    for (const auto& source : m_sources) source->stopWatching();
}

std::optional<Kind> BusyMonitor::busy(const Capabilities& kinds) const {
    // Tried in strength order, and the first hit wins. If a presenting source and a microphone
    // source are both busy, Presenting is returned. With kinds set to {false, true, true}, InCall
    // is returned instead.
    for (const Kind kind : {Kind::Presenting, Kind::InCall, Kind::DoNotDisturb}) {
        if (!among(kinds, kind)) continue;
        for (const auto& source : m_sources) {
            if (source->kind() == kind && source->isBusy()) return kind;
        }
    }
    return std::nullopt;
}

Capabilities BusyMonitor::capabilities() const {
    Capabilities all;
    // A kind is marked when at least one source of it is held. Several sources of one kind mark it
    // once.
    for (const auto& source : m_sources) {
        switch (source->kind()) {
            case Kind::Presenting:
                all.presenting = true;
                break;
            case Kind::InCall:
                all.inCall = true;
                break;
            case Kind::DoNotDisturb:
                all.doNotDisturb = true;
                break;
        }
    }
    return all;
}

QStringList BusyMonitor::sourceNames() const {
    QStringList names;
    // The names come in the order the sources were added.
    for (const auto& source : m_sources) names << source->name();
    return names;
}

}  // namespace quorvel::busy
