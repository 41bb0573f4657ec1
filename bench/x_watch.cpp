// Watches the X server and writes a line each time a named window's place on screen changes:
//
//   <epoch ms> <window id> <viewable 0|1> <x> <y> <width> <height> <name>
//
// The instant is CLOCK_REALTIME (milliseconds since the epoch, with microseconds) taken when the
// event that made the change was read; the place is the window's content area in root
// coordinates, worked out from the MapNotify, UnmapNotify, ConfigureNotify and ReparentNotify
// events alone (never from a later query, which could already see a newer place). A window is
// viewable when it and every window it sits in (a window manager's frame) are mapped. The first
// line is "# ready" once the root window is watched. Used by the benchmark scripts to time the
// first window of a launch and a break reaching its monitors.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

struct Place {
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Place&) const = default;
};

struct Window {
    xcb_window_t parent = XCB_NONE;
    int x = 0, y = 0, width = 0, height = 0, border = 0;
    bool mapped = false;
    std::string name;
    bool printed = false;
    Place shown;
};

xcb_connection_t* conn = nullptr;
xcb_window_t root = XCB_NONE;
xcb_atom_t netWmName = XCB_NONE;
xcb_atom_t utf8String = XCB_NONE;
std::map<xcb_window_t, Window> windows;

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

xcb_atom_t atom(const char* name) {
    const auto cookie =
        xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(conn, cookie, nullptr), &free);
    return reply ? reply->atom : XCB_NONE;
}

std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const auto cookie = xcb_get_property(conn, 0, window, name, type, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(conn, cookie, nullptr), &free);
    if (!reply || reply->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

std::string windowName(xcb_window_t window) {
    std::string name = property(window, netWmName, utf8String);
    if (name.empty()) name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return name;
}

// Starts following a window: its events, and what it is now (a window seen first through an
// event needs that state only when it already existed, e.g. a frame before the watch began).
Window& follow(xcb_window_t window) {
    auto found = windows.find(window);
    if (found != windows.end()) return found->second;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn, window, XCB_CW_EVENT_MASK, &mask);
    Window w;
    const auto geometryCookie = xcb_get_geometry(conn, window);
    const auto attributesCookie = xcb_get_window_attributes(conn, window);
    const auto treeCookie = xcb_query_tree(conn, window);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(conn, geometryCookie, nullptr), &free);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(conn, attributesCookie, nullptr), &free);
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(conn, treeCookie, nullptr), &free);
    if (geometry) {
        w.x = geometry->x;
        w.y = geometry->y;
        w.width = geometry->width;
        w.height = geometry->height;
        w.border = geometry->border_width;
    }
    if (attributes) w.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    if (tree) w.parent = tree->parent;
    w.name = windowName(window);
    return windows.emplace(window, std::move(w)).first->second;
}

// The window's content area in root coordinates, and whether the chain up to the root is mapped.
Place placeOf(xcb_window_t window) {
    Place place{true, 0, 0, 0, 0};
    const Window& self = windows.at(window);
    place.width = self.width;
    place.height = self.height;
    for (xcb_window_t at = window; at != root && at != XCB_NONE;) {
        auto found = windows.find(at);
        if (found == windows.end()) {
            follow(at);
            found = windows.find(at);
        }
        const Window& w = found->second;
        place.viewable = place.viewable && w.mapped;
        place.x += w.x + w.border;
        place.y += w.y + w.border;
        at = w.parent;
    }
    return place;
}

void report(double instant) {
    for (auto& [id, w] : windows) {
        if (w.name.empty()) continue;
        const Place place = placeOf(id);
        if (w.printed && place == w.shown) continue;
        w.shown = place;
        w.printed = true;
        std::printf("%.3f 0x%08x %d %d %d %d %d %s\n", instant, id, place.viewable ? 1 : 0, place.x,
                    place.y, place.width, place.height, w.name.c_str());
    }
    std::fflush(stdout);
}

void handle(xcb_generic_event_t* event, double instant) {
    const bool synthetic = (event->response_type & 0x80) != 0;
    switch (event->response_type & ~0x80) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            Window& w = follow(e->window);
            w.parent = e->parent;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // A window manager's made-up ConfigureNotify tells the client its root position; the
            // real ones of the client and its frame already say where it is.
            if (synthetic) break;
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            Window& w = follow(e->window);
            w.x = e->x;
            w.y = e->y;
            w.width = e->width;
            w.height = e->height;
            w.border = e->border_width;
            break;
        }
        case XCB_MAP_NOTIFY:
            follow(reinterpret_cast<xcb_map_notify_event_t*>(event)->window).mapped = true;
            break;
        case XCB_UNMAP_NOTIFY:
            follow(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window).mapped = false;
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            Window& w = follow(e->window);
            w.parent = e->parent;
            w.x = e->x;
            w.y = e->y;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            auto found = windows.find(e->window);
            if (found != windows.end()) {
                found->second.mapped = false;
                report(instant);
                windows.erase(found);
            }
            return;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (e->atom == netWmName || e->atom == XCB_ATOM_WM_NAME) {
                auto found = windows.find(e->window);
                if (found != windows.end()) found->second.name = windowName(e->window);
            }
            break;
        }
        default:
            return;
    }
}

}  // namespace

int main() {
    conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "x_watch: cannot open the display\n");
        return 1;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    netWmName = atom("_NET_WM_NAME");
    utf8String = atom("UTF8_STRING");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);

    // The windows already there, and those one level inside them (clients in frames).
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr), &free);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            follow(children[i]);
            std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> inner(
                xcb_query_tree_reply(conn, xcb_query_tree(conn, children[i]), nullptr), &free);
            if (!inner) continue;
            const xcb_window_t* grandchildren = xcb_query_tree_children(inner.get());
            for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j)
                follow(grandchildren[j]);
        }
    }
    xcb_flush(conn);
    std::printf("# ready\n");
    report(nowMs());

    while (xcb_generic_event_t* event = xcb_wait_for_event(conn)) {
        // An event read while an earlier one was handled gets the later instant: a delay is
        // never hidden, at most a fraction of a millisecond added.
        const double instant = nowMs();
        handle(event, instant);
        std::free(event);
        report(instant);
        xcb_flush(conn);
    }
    return 0;
}
