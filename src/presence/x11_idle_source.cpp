#include "presence/x11_idle_source.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <cstring>

namespace quorvel::presence {

namespace {

xcb_sync_int64_t toSync(qint64 value) {
    return {static_cast<int32_t>(value >> 32), static_cast<uint32_t>(value & 0xffffffffu)};
}

qint64 fromSync(const xcb_sync_int64_t& value) {
    return (static_cast<qint64>(value.hi) << 32) | value.lo;
}

// The IDLETIME system counter, or 0. The entries are read from the reply's bytes: each is the
// counter (4 bytes), its resolution (8), the name's length (2) and the name, padded to 4 bytes.
// libxcb's own iterator assumes a padded fixed part and reads the names 2 bytes off.
quint32 findIdleCounter(xcb_connection_t* connection) {
    auto* reply = xcb_sync_list_system_counters_reply(
        connection, xcb_sync_list_system_counters(connection), nullptr);
    if (!reply) return 0;
    const auto* entry = reinterpret_cast<const uint8_t*>(reply + 1);
    const auto* end = reinterpret_cast<const uint8_t*>(reply) + 32 + 4 * qsizetype(reply->length);
    constexpr qsizetype kFixed = 14;
    quint32 counter = 0;
    for (uint32_t i = 0; i < reply->counters_len && entry + kFixed <= end; ++i) {
        uint32_t id = 0;
        uint16_t nameLength = 0;
        std::memcpy(&id, entry, sizeof id);
        std::memcpy(&nameLength, entry + 12, sizeof nameLength);
        if (entry + kFixed + nameLength > end) break;
        if (nameLength == 8 && std::memcmp(entry + kFixed, "IDLETIME", 8) == 0) {
            counter = id;
            break;
        }
        entry += (kFixed + nameLength + 3) & ~qsizetype(3);
    }
    std::free(reply);
    return counter;
}

}  // namespace

std::unique_ptr<X11IdleSource> X11IdleSource::open(const QByteArray& display, qint64 thresholdMs,
                                                   QObject* parent) {
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
    quint32 counter = 0;
    if (sync && sync->present) {
        auto* version = xcb_sync_initialize_reply(
            connection,
            xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION),
            nullptr);
        if (version) {
            std::free(version);
            counter = findIdleCounter(connection);
        }
    }
    if (!counter) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11IdleSource>(new X11IdleSource(
        connection, counter, static_cast<quint8>(sync->first_event + XCB_SYNC_ALARM_NOTIFY),
        thresholdMs, parent));
}

X11IdleSource::X11IdleSource(xcb_connection_t* connection, quint32 counter, quint8 alarmEvent,
                             qint64 thresholdMs, QObject* parent)
    : PresenceSource(parent),
      m_connection(connection),
      m_counter(counter),
      m_alarmEvent(alarmEvent),
      m_thresholdMs(thresholdMs) {
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11IdleSource::readEvents);
    arm();
}

X11IdleSource::~X11IdleSource() {
    if (m_alarm) xcb_sync_destroy_alarm(m_connection, m_alarm);
    xcb_flush(m_connection);
    xcb_disconnect(m_connection);
}

void X11IdleSource::setIdleThreshold(qint64 ms) {
    if (ms == m_thresholdMs) return;
    m_thresholdMs = ms;
    if (!m_idle) arm();
}

qint64 X11IdleSource::idleTimeMs() const {
    auto* reply = xcb_sync_query_counter_reply(
        m_connection, xcb_sync_query_counter(m_connection, m_counter), nullptr);
    if (!reply) return -1;
    const qint64 value = fromSync(reply->counter_value);
    std::free(reply);
    // A reply may have pulled an alarm into the queue that the socket will not announce again.
    QTimer::singleShot(0, this, &X11IdleSource::readEvents);
    return value;
}

// One alarm at a time. Waiting for idle: it fires once the idle time is at least the threshold.
// Idle: it fires once the idle time falls below the threshold, which only input does. Both are
// comparisons, so an alarm set when its condition already holds fires at once, and with no
// delta the server disarms it after it fires.
void X11IdleSource::arm() {
    if (m_alarm) xcb_sync_destroy_alarm(m_connection, m_alarm);
    m_alarm = xcb_generate_id(m_connection);
    xcb_sync_create_alarm_value_list_t values{};
    values.counter = m_counter;
    values.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
    values.value = toSync(m_thresholdMs);
    values.testType =
        m_idle ? XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON : XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
    values.delta = toSync(0);
    values.events = 1;
    xcb_sync_create_alarm_aux(m_connection, m_alarm,
                              XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE |
                                  XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS,
                              &values);
    xcb_flush(m_connection);
}

void X11IdleSource::readEvents() {
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const bool alarm = (event->response_type & 0x7f) == m_alarmEvent;
        if (alarm) {
            const auto* notify = reinterpret_cast<xcb_sync_alarm_notify_event_t*>(event);
            const bool ours = notify->alarm == m_alarm;
            const qint64 idleMs = fromSync(notify->counter_value);
            if (ours) {
                m_idle = !m_idle;
                arm();
                if (m_idle) {
                    emit idle(idleMs);
                } else {
                    emit active();
                }
            }
        }
        std::free(event);
    }
}

}  // namespace quorvel::presence
