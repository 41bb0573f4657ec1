#include "busy/pulse_recordings.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>
#include <QMetaObject>
#include <set>

namespace quorvel::busy {

namespace {

constexpr const char* kAppName = "Quorvel";
// A server that takes longer than this to accept the connection is taken as absent rather than
// holding up the app.
constexpr pa_usec_t kConnectTimeoutUs = 2 * PA_USEC_PER_SEC;

// What lives on libpulse's thread. Every member below `mainloop` is touched only there (in
// callbacks) or under the mainloop's lock.
struct Server {
    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    QObject* target = nullptr;  // the thread findings are handed to
    std::function<void(int)> found;
    bool gaveUp = false;  // the connection took too long
    bool watching = false;
    bool reading = false;
    bool readAgain = false;
    std::set<uint32_t> monitors;  // sources that record a sink's output
    int streams = 0;

    ~Server() {
        if (!mainloop) return;
        pa_threaded_mainloop_stop(mainloop);
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_threaded_mainloop_free(mainloop);
    }

    static void onState(pa_context* context, void* data) {
        auto* self = static_cast<Server*>(data);
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY:
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                pa_threaded_mainloop_signal(self->mainloop, 0);
                break;
            default:
                break;
        }
        // A server that goes away leaves nothing recording.
        if (pa_context_get_state(context) == PA_CONTEXT_FAILED ||
            pa_context_get_state(context) == PA_CONTEXT_TERMINATED) {
            self->report(0);
        }
    }

    static void onConnectTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                 void* data) {
        auto* self = static_cast<Server*>(data);
        self->gaveUp = true;
        pa_threaded_mainloop_signal(self->mainloop, 0);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
        static_cast<Server*>(data)->read();
    }

    // One read: the sources (to know the monitors), then the recording streams. A change during
    // a read asks for another once it ends.
    void read() {
        if (!watching) return;
        if (reading) {
            readAgain = true;
            return;
        }
        reading = true;
        readAgain = false;
        monitors.clear();
        streams = 0;
        pa_operation* op = pa_context_get_source_info_list(context, &Server::onSource, this);
        if (op) {
            pa_operation_unref(op);
        } else {
            reading = false;
        }
    }

    static void onSource(pa_context* context, const pa_source_info* info, int eol, void* data) {
        auto* self = static_cast<Server*>(data);
        if (eol < 0) {
            self->reading = false;
            return;
        }
        if (!eol) {
            if (info->monitor_of_sink != PA_INVALID_INDEX) self->monitors.insert(info->index);
            return;
        }
        pa_operation* op =
            pa_context_get_source_output_info_list(context, &Server::onSourceOutput, self);
        if (op) {
            pa_operation_unref(op);
        } else {
            self->reading = false;
        }
    }

    static void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol,
                               void* data) {
        auto* self = static_cast<Server*>(data);
        if (eol < 0) {
            self->reading = false;
            return;
        }
        if (!eol) {
            if (self->recordsMicrophone(*info)) ++self->streams;
            return;
        }
        self->reading = false;
        self->report(self->streams);
        if (self->readAgain) self->read();
    }

    bool recordsMicrophone(const pa_source_output_info& info) const {
        if (info.corked) return false;  // paused: nothing is being recorded
        if (monitors.count(info.source)) return false;
        const char* pid = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
        if (pid && QByteArray(pid).toLongLong() == ::getpid()) return false;
        return true;
    }

    // Hands the finding to the target's thread. The thread ends before this object, and a call
    // posted to the target is dropped if the target is destroyed first.
    void report(int count) {
        if (!watching || !target) return;
        QMetaObject::invokeMethod(
            target, [found = found, count] { found(count); }, Qt::QueuedConnection);
    }
};

// A connection whose server is ready; none when it did not answer in time.
std::unique_ptr<Server> connect(const QByteArray& server) {
    auto state = std::make_unique<Server>();
    state->mainloop = pa_threaded_mainloop_new();
    if (!state->mainloop) return nullptr;
    pa_threaded_mainloop_set_name(state->mainloop, "quorvel-microphone");
    state->context = pa_context_new(pa_threaded_mainloop_get_api(state->mainloop), kAppName);
    if (!state->context) return nullptr;
    pa_context_set_state_callback(state->context, &Server::onState, state.get());
    // No server is started for this: only one already running is asked.
    if (pa_context_connect(state->context, server.isEmpty() ? nullptr : server.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return nullptr;
    }
    if (pa_threaded_mainloop_start(state->mainloop) < 0) return nullptr;
    pa_threaded_mainloop_lock(state->mainloop);
    pa_time_event* timeout =
        pa_context_rttime_new(state->context, pa_rtclock_now() + kConnectTimeoutUs,
                              &Server::onConnectTimeout, state.get());
    pa_context_state_t connection;
    while ((connection = pa_context_get_state(state->context)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(connection) && !state->gaveUp) {
        pa_threaded_mainloop_wait(state->mainloop);
    }
    if (timeout) pa_threaded_mainloop_get_api(state->mainloop)->time_free(timeout);
    pa_threaded_mainloop_unlock(state->mainloop);
    if (connection != PA_CONTEXT_READY) return nullptr;
    return state;
}

class PulseWatch final : public RecordingWatch {
public:
    explicit PulseWatch(std::unique_ptr<Server> server) : m_server(std::move(server)) {}

private:
    std::unique_ptr<Server> m_server;
};

}  // namespace

std::unique_ptr<RecordingWatch> watchRecordings(const QByteArray& server, QObject* target,
                                                std::function<void(int)> found) {
    std::unique_ptr<Server> state = connect(server);
    if (!state) return nullptr;
    pa_threaded_mainloop_lock(state->mainloop);
    state->target = target;
    state->found = std::move(found);
    state->watching = true;
    pa_context_set_subscribe_callback(state->context, &Server::onEvent, state.get());
    if (PA_CONTEXT_IS_GOOD(pa_context_get_state(state->context))) {
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                              PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
        if (pa_operation* op = pa_context_subscribe(state->context, mask, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
        state->read();
    }
    pa_threaded_mainloop_unlock(state->mainloop);
    return std::make_unique<PulseWatch>(std::move(state));
}

}  // namespace quorvel::busy
