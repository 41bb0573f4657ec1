/*
 * Picks the presence sources this desktop offers, feeds each source's signals into one
 * PresenceTracker, and passes the tracker's away and back callbacks on as Qt signals. start() adds
 * at most one idle source, chosen by session type, then the login manager, and the screen saver
 * service only when the login manager reports no lock. Each added source also has the lock and
 * inhibit state it found on connecting pushed into the tracker. tick() runs the tracker's
 * suspend-gap check and asks the sources to refresh only while the user is idle.
 */
#include "presence/presence_monitor.h"

#include "presence/login1_source.h"
#include "presence/mutter_idle_source.h"
#include "presence/presence_logging.h"
#include "presence/screensaver_source.h"
#include "presence/wayland_idle_source.h"
#include "presence/x11_idle_source.h"

namespace quorvel::presence {

DesktopEnvironment DesktopEnvironment::fromProcess() {
    return {qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
            qEnvironmentVariable("XDG_SESSION_ID")};
}

bool DesktopEnvironment::isWayland() const {
    // XDG_SESSION_TYPE wins whenever it is set, so "x11" means X11 even with WAYLAND_DISPLAY
    // present; only an unset type lets the Wayland socket name decide.
    if (!sessionType.isEmpty()) return sessionType == "wayland";
    return !waylandDisplay.isEmpty();
}

PresenceMonitor::PresenceMonitor(const InstantSource& clock, qint64 idleThresholdMs,
                                 QObject* parent)
    : QObject(parent), m_thresholdMs(idleThresholdMs), m_tracker(clock) {
    // The callbacks capture this; the destructor clears them before the tracker member goes away.
    m_tracker.onAway = [this](const Absence& absence) {
        // Indexed by the AbsenceKind value, so the strings must follow the enum order Idle,
        // Locked, Asleep.
        static const char* const kinds[] = {"no input", "session locked", "asleep"};
        qCInfo(lcPresence) << "away:" << kinds[static_cast<int>(absence.kind)];
        emit away(absence);
    };
    m_tracker.onBack = [this](const Absence& ended, const Instant& at) { emit back(ended, at); };
}

PresenceMonitor::~PresenceMonitor() {
    m_tracker.onAway = nullptr;
    m_tracker.onBack = nullptr;
}

void PresenceMonitor::start(const DesktopEnvironment& environment, QDBusConnection sessionBus,
                            QDBusConnection systemBus) {
    std::unique_ptr<PresenceSource> idle;
    // On Wayland GNOME's idle monitor is tried first, and the compositor's idle notifier only when
    // it is absent.
    if (environment.isWayland()) {
        idle = MutterIdleSource::open(sessionBus, m_thresholdMs);
        if (!idle) idle = WaylandIdleSource::open(environment.waylandDisplay, m_thresholdMs);
    } else {
        // The X server is asked only when DISPLAY names one; otherwise, or if that fails, GNOME's
        // idle monitor is tried.
        if (!environment.x11Display.isEmpty()) {
            idle = X11IdleSource::open(environment.x11Display, m_thresholdMs);
        }
        if (!idle) idle = MutterIdleSource::open(sessionBus, m_thresholdMs);
    }
    // With no idle source the tracker never gets idle facts, and absences come only from lock and
    // sleep.
    if (idle) addSource(std::move(idle));

    auto login = Login1Source::open(systemBus, environment.sessionId);
    // Read before the move below, while `login` still owns the source.
    const bool loginLock = login && login->provides().lock;
    if (login) addSource(std::move(login));
    // At most one lock source feeds setLocked: the screen saver service is opened only when the
    // login manager reports no lock.
    if (!loginLock) {
        if (auto screenSaver = ScreenSaverSource::open(sessionBus)) {
            addSource(std::move(screenSaver));
        }
    }
    qCInfo(lcPresence).noquote() << "sources:"
                                 << (m_sources.empty() ? QStringLiteral("none")
                                                       : sourceNames().join(QStringLiteral(", ")))
                                 << "-" << statusText();
}

void PresenceMonitor::addSource(std::unique_ptr<PresenceSource> source) {
    PresenceSource* raw = source.get();
    // m_sources owns the source; clearing the QObject parent keeps a parent from deleting it as
    // well.
    raw->setParent(nullptr);
    // The monitor is the context object, so these connections end when the monitor is destroyed.
    connect(raw, &PresenceSource::idle, this, [this](qint64 ms) {
        m_tracker.idleFor(ms);
        // Playback that keeps the screen awake matters only now: read it at once.
        refreshSources();
    });
    connect(raw, &PresenceSource::active, this, [this] { m_tracker.inputResumed(); });
    connect(raw, &PresenceSource::lockChanged, this,
            [this](bool locked) { m_tracker.setLocked(locked); });
    connect(raw, &PresenceSource::sleepChanged, this,
            [this](bool asleep) { m_tracker.setAsleep(asleep); });
    connect(raw, &PresenceSource::idleInhibitedChanged, this,
            [this](bool inhibited) { m_tracker.setIdleInhibited(inhibited); });
    // The state found on connecting comes in no signal, so it is pushed once here; only true is
    // pushed because the tracker starts unlocked and uninhibited.
    if (raw->isIdleInhibited()) m_tracker.setIdleInhibited(true);
    if (raw->isLocked()) m_tracker.setLocked(true);
    m_sources.push_back(std::move(source));
}

Capabilities PresenceMonitor::capabilities() const {
    // The suspended time shows every sleep, if only afterwards.
    Capabilities all{.sleep = true};
    // The flags are OR-ed across sources; sleep starts true even with no source at all.
    for (const auto& source : m_sources) all = all | source->provides();
    return all;
}

QStringList PresenceMonitor::sourceNames() const {
    QStringList names;
    for (const auto& source : m_sources) names << source->name();
    return names;
}

void PresenceMonitor::setIdleThreshold(qint64 ms) {
    // Kept so that sources opened by a later start() get the same threshold.
    m_thresholdMs = ms;
    for (const auto& source : m_sources) source->setIdleThreshold(ms);
}

void PresenceMonitor::tick() {
    m_tracker.checkSuspendGap();
    // What sends no change signals (an idle inhibitor) only counts against idle time: nothing
    // is asked of the desktop while the user is at the keyboard.
    if (m_tracker.isIdle()) refreshSources();
}

void PresenceMonitor::refreshSources() {
    // Each source decides what refresh() re-reads; sources without anything to re-read inherit an
    // empty one.
    for (const auto& source : m_sources) source->refresh();
}

}  // namespace quorvel::presence
