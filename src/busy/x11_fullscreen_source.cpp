/*
 * Detects a full-screen window of another application on X11, over a connection of its own. open
 * connects, interns four atoms and gives up when any is missing. While watching, PropertyChange
 * events are selected on the root window and on the window it names active. A socket notifier on
 * the connection drains events in readEvents, which then either follows a new active window or
 * re-evaluates the current one. evaluate reports busy when the active window's state holds the
 * fullscreen atom and OwnWindow says the window is not the app's own.
 */
#include "busy/x11_fullscreen_source.h"

#include <unistd.h>
#include <xcb/xcb.h>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorvel::busy {

namespace {

// only_if_exists is 0, so the server creates an atom that does not exist yet. A 0 result therefore
// means the server gave no reply, and open treats that as failure.
quint32 internAtom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply) return 0;
    const quint32 atom = reply->atom;
    std::free(reply);
    return atom;
}

// The 32-bit values of a window property, empty when it is unset or the window is gone.
std::vector<quint32> readCardinals(xcb_connection_t* connection, quint32 window, quint32 property,
                                   quint32 type) {
    std::vector<quint32> values;
    // Window 0 stands for no active window, and nothing is asked.
    if (!window) return values;
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr);
    if (!reply) return values;
    if (reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The value length is in bytes for this call. For example, 8 bytes give 2 values.
        const int count = xcb_get_property_value_length(reply) / 4;
        values.assign(data, data + count);
    }
    std::free(reply);
    return values;
}

}  // namespace

std::unique_ptr<X11FullscreenSource> X11FullscreenSource::open(const QByteArray& display,
                                                               OwnWindow ownWindow,
                                                               QObject* parent) {
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    // A connection object that carries an error must still be disconnected to be freed.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    // Only the first screen's root window is followed.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    Atoms atoms{
        internAtom(connection, "_NET_ACTIVE_WINDOW"), internAtom(connection, "_NET_WM_STATE"),
        internAtom(connection, "_NET_WM_STATE_FULLSCREEN"), internAtom(connection, "_NET_WM_PID")};
    if (!screen || !atoms.activeWindow || !atoms.state || !atoms.fullscreen || !atoms.pid) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // By default, a window is the app's own when its _NET_WM_PID equals this process; an unset PID
    // (0) never matches.
    if (!ownWindow) {
        ownWindow = [](quint32, qint64 pid) { return pid == ::getpid(); };
    }
    return std::unique_ptr<X11FullscreenSource>(
        new X11FullscreenSource(connection, screen->root, atoms, std::move(ownWindow), parent));
}

X11FullscreenSource::X11FullscreenSource(xcb_connection_t* connection, quint32 root,
                                         const Atoms& atoms, OwnWindow ownWindow, QObject* parent)
    : BusySource(parent),
      m_connection(connection),
      m_root(root),
      m_atoms(atoms),
      m_ownWindow(std::move(ownWindow)) {
    // The notifier starts disabled; watch(true) enables it after selecting events on the root.
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11FullscreenSource::readEvents);
}

X11FullscreenSource::~X11FullscreenSource() {
    xcb_disconnect(m_connection);
}

void X11FullscreenSource::watch(bool on) {
    // On a broken connection, watching changes nothing; readEvents has already reported not busy.
    if (xcb_connection_has_error(m_connection)) return;
    if (on) {
        selectProperties(m_root, true);
        m_notifier->setEnabled(true);
        followActiveWindow();
    } else {
        m_notifier->setEnabled(false);
        selectProperties(m_root, false);
        // Clearing m_active makes the next watch select the active window again, even if it is the
        // same window.
        selectProperties(m_active, false);
        m_active = 0;
        // Flushes so that the deselection requests reach the server before the queue is drained.
        xcb_flush(m_connection);
        // Whatever came before is stale by the next watch.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
    }
}

void X11FullscreenSource::selectProperties(quint32 window, bool on) {
    if (!window) return;
    const uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
}

void X11FullscreenSource::followActiveWindow() {
    const auto active = readCardinals(m_connection, m_root, m_atoms.activeWindow, XCB_ATOM_WINDOW);
    // When _NET_ACTIVE_WINDOW is unset or 0, m_active becomes 0. evaluate then finds no state and
    // reports not busy.
    const quint32 window = active.empty() ? 0 : active.front();
    if (window != m_active) {
        selectProperties(m_active, false);
        m_active = window;
        // Selected before its state is read, so no change between the two is missed.
        selectProperties(m_active, true);
    }
    xcb_flush(m_connection);
    evaluate();
}

void X11FullscreenSource::evaluate() {
    bool fullscreen = false;
    for (const quint32 atom : readCardinals(m_connection, m_active, m_atoms.state, XCB_ATOM_ATOM)) {
        if (atom == m_atoms.fullscreen) fullscreen = true;
    }
    bool ours = false;
    if (fullscreen) {
        const auto pid = readCardinals(m_connection, m_active, m_atoms.pid, XCB_ATOM_CARDINAL);
        // An unset _NET_WM_PID is passed as 0.
        ours = m_ownWindow(m_active, pid.empty() ? 0 : qint64(pid.front()));
    }
    setBusy(fullscreen && !ours);
    // A reply may have pulled events into the queue that the socket will not announce again.
    readEvents();
}

void X11FullscreenSource::readEvents() {
    // Once the connection breaks, no further events can come, so listening stops and busy is
    // cleared.
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        setBusy(false);
        return;
    }
    if (!isWatching()) return;
    bool activeChanged = false;
    bool stateChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The high bit marks events sent by another client, and masking it lets those count too.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == m_root && notify->atom == m_atoms.activeWindow) {
                activeChanged = true;
            } else if (notify->window == m_active &&
                       (notify->atom == m_atoms.state || notify->atom == m_atoms.pid)) {
                stateChanged = true;
            }
        }
        std::free(event);
    }
    // Any number of notifications in one drain cause at most one follow-up. An active-window
    // change wins because followActiveWindow evaluates as well.
    if (activeChanged) {
        followActiveWindow();
    } else if (stateChanged) {
        evaluate();
    }
}

}  // namespace quorvel::busy
