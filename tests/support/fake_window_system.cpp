/*
 * Keeps each fake window as a value in a hash keyed by label, with a separate list holding
 * creation order. Every interface call first goes through record(), which appends a textual call
 * to the log and looks up a configured failure. query() and mutate() then find the window, and
 * read or change it only when no failure was set and the label exists. Arranging helpers such as
 * addExisting, setFocused and userRequestsClose change the same state and emit the same signals,
 * but log nothing. One-shot failures are consumed by the call that hits them.
 */
#include "support/fake_window_system.h"

namespace quorvel::testing {

using host::Monitor;
using host::Result;
using host::Status;

namespace {
// These format arguments for the call log: QSize(800, 600) gives "800x600" and QPoint(10, -5)
// gives "10,-5".
QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
QString sizeText(QSize s) {
    return QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height());
}
QString pointText(QPoint p) {
    return QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y());
}
}  // namespace

// Starts with a single 1920x1080 monitor at the origin whose work area is 40 pixels shorter.
// addExisting copies this monitor into each new window.
FakeWindowSystem::FakeWindowSystem(QObject* parent) : WindowSystem(parent) {
    Monitor primary;
    primary.name = QStringLiteral("primary");
    primary.position = QPoint(0, 0);
    primary.size = QSize(1920, 1080);
    primary.workArea = QRect(0, 0, 1920, 1040);
    m_monitors = {primary};
}

// A second call for the same key replaces the earlier error. The key is either a plain operation
// or "operation:label".
void FakeWindowSystem::failAlways(const QString& operation, const QString& error) {
    m_failAlways.insert(operation, error);
}

// The stored error is removed by record() the first time a call matches it.
void FakeWindowSystem::failNext(const QString& operation, const QString& error) {
    m_failNext.insert(operation, error);
}

void FakeWindowSystem::clearFailures() {
    m_failAlways.clear();
    m_failNext.clear();
}

// Windows hold their own copies of a monitor, so this does not change the monitor that existing
// windows report.
void FakeWindowSystem::setMonitors(const QList<Monitor>& monitors) { m_monitors = monitors; }

// An unknown label is ignored.
void FakeWindowSystem::setCurrentMonitor(const QString& label, std::optional<Monitor> monitor) {
    if (Window* w = window(label)) w->monitor = std::move(monitor);
}

// The pointer refers to the value inside the hash and is only valid until the hash is next
// inserted into or removed from.
FakeWindowSystem::Window* FakeWindowSystem::window(const QString& label) {
    auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : &*it;
}

// A call matches only when the text after its first '(' starts with the label followed by ',' or
// ')'. For example, "show(main)" matches "main" but "show(mainWindow)" does not. Label-less calls
// such as "monitors()" match only an empty label.
QStringList FakeWindowSystem::callsFor(const QString& label) const {
    QStringList out;
    const QString prefix = label;
    for (const QString& call : m_calls) {
        const int open = call.indexOf(QLatin1Char('('));
        const QString args = call.mid(open + 1);
        if (args.startsWith(prefix + QLatin1Char(',')) || args.startsWith(prefix + QLatin1Char(')'))) {
            out.append(call);
        }
    }
    return out;
}

// A window counts as focused only if its spec also makes it visible. Its position defaults to
// (100, 100), its size is the spec's inner size, and its monitor is a copy of whichever monitor is
// first at this moment.
void FakeWindowSystem::addExisting(const host::WindowSpec& def) {
    Window w;
    w.def = def;
    w.visible = def.visible;
    w.fullscreen = def.fullscreen;
    w.focused = def.focused && def.visible;
    w.size = def.innerSize;
    w.position = def.position.value_or(QPoint(100, 100));
    if (!m_monitors.isEmpty()) w.monitor = m_monitors.first();
    m_windows.insert(def.label, w);
    m_windowOrder.append(def.label);
}

// When a close handler is set, its answer decides and false vetoes the close. Otherwise the spec's
// closable flag decides. The window is removed before windowClosed is emitted, so receivers no
// longer find it.
bool FakeWindowSystem::userRequestsClose(const QString& label) {
    Window* w = window(label);
    if (!w) return false;
    if (w->closeHandler ? !w->closeHandler() : !w->def.closable) return false;
    m_windows.remove(label);
    m_windowOrder.removeAll(label);
    emit windowClosed(label);
    return true;
}

// Emits focusChanged even when the value does not change. Other windows keep their focus flags.
void FakeWindowSystem::setFocused(const QString& label, bool focused) {
    if (Window* w = window(label)) {
        w->focused = focused;
        emit focusChanged(label, focused);
    }
}

// Builds "operation(label[,argument])", for example "setSize(main,800x600)". An empty argument
// leaves out the comma. The call is logged even when it then fails.
std::optional<QString> FakeWindowSystem::record(const QString& operation, const QString& label,
                                                const QString& argument) const {
    QString call = operation + QLatin1Char('(') + label;
    if (!argument.isEmpty()) call += QLatin1Char(',') + argument;
    call += QLatin1Char(')');
    m_calls.append(call);
    const QString narrowed = operation + QLatin1Char(':') + label;
    // The label-narrowed key is checked before the plain operation, and for each key a one-shot
    // failure is checked before a permanent one. Suppose failNext("close") and
    // failAlways("close:settings") are both set. Then close("settings") fails from the narrowed
    // entry, and the one-shot "close" entry is left for a later call.
    for (const QString& key : {narrowed, operation}) {
        auto next = m_failNext.find(key);
        if (next != m_failNext.end()) {
            const QString error = *next;
            m_failNext.erase(next);
            return error;
        }
        auto always = m_failAlways.constFind(key);
        if (always != m_failAlways.constEnd()) return *always;
    }
    return std::nullopt;
}

// A configured failure is reported before the label is looked up, so it also applies to unknown
// windows. An unknown window yields "window not found: <label>".
template <typename T, typename F>
Result<T> FakeWindowSystem::query(const QString& operation, const QString& label, F read) const {
    if (auto error = record(operation, label)) return Result<T>::failure(*error);
    auto it = m_windows.constFind(label);
    if (it == m_windows.constEnd()) {
        return Result<T>::failure(QStringLiteral("window not found: ") + label);
    }
    return Result<T>::of(read(*it));
}

// The change runs only when no failure is configured and the window exists. Otherwise the window
// is left untouched.
Status FakeWindowSystem::mutate(const QString& operation, const QString& label,
                                const QString& argument,
                                const std::function<void(Window&)>& change) {
    if (auto error = record(operation, label, argument)) return Status::failure(*error);
    Window* w = window(label);
    if (!w) return Status::failure(QStringLiteral("window not found: ") + label);
    change(*w);
    return Status::success();
}

// Logged directly without consulting the failure tables, so this call cannot be made to fail. It
// returns labels in creation order.
QStringList FakeWindowSystem::labels() const {
    m_calls.append(QStringLiteral("labels()"));
    return m_windowOrder;
}

// Neither logged nor subject to configured failures.
bool FakeWindowSystem::exists(const QString& label) const { return m_windows.contains(label); }

// Only the label is logged, not the spec. A configured failure takes precedence over the
// duplicate-label check. A duplicate leaves the existing window as it was.
Status FakeWindowSystem::createWindow(const host::WindowSpec& def) {
    if (auto error = record(QStringLiteral("createWindow"), def.label)) {
        return Status::failure(*error);
    }
    if (m_windows.contains(def.label)) {
        return Status::failure(QStringLiteral("a window with the label already exists"));
    }
    addExisting(def);
    emit windowCreated(def.label);
    return Status::success();
}

Status FakeWindowSystem::show(const QString& label) {
    return mutate(QStringLiteral("show"), label, {}, [](Window& w) { w.visible = true; });
}

Status FakeWindowSystem::hide(const QString& label) {
    return mutate(QStringLiteral("hide"), label, {}, [](Window& w) { w.visible = false; });
}

// The empty change still runs the logging, failure and existence checks. Unlike userRequestsClose,
// this neither asks the close handler nor looks at the closable flag.
Status FakeWindowSystem::close(const QString& label) {
    const Status status = mutate(QStringLiteral("close"), label, {}, [](Window&) {});
    if (status) {
        m_windows.remove(label);
        m_windowOrder.removeAll(label);
        emit windowClosed(label);
    }
    return status;
}

Status FakeWindowSystem::setFocus(const QString& label) {
    return mutate(QStringLiteral("setFocus"), label, {}, [](Window& w) { w.focused = true; });
}

Status FakeWindowSystem::setTitle(const QString& label, const QString& title) {
    return mutate(QStringLiteral("setTitle"), label, title,
                  [title](Window& w) { w.def.title = title; });
}

// Each generated setter logs the flag as text. For example, setResizable("main", false) logs
// "setResizable(main,false)" and writes def.resizable. setFullscreen writes the window's own
// fullscreen field instead of the spec.
#define QUORVEL_FAKE_FLAG(method, field)                                               \
    Status FakeWindowSystem::method(const QString& label, bool on) {                   \
        return mutate(QStringLiteral(#method), label, boolText(on),                    \
                      [on](Window& w) { w.field = on; });                              \
    }
QUORVEL_FAKE_FLAG(setDecorations, def.decorations)
QUORVEL_FAKE_FLAG(setResizable, def.resizable)
QUORVEL_FAKE_FLAG(setClosable, def.closable)
QUORVEL_FAKE_FLAG(setMinimizable, def.minimizable)
QUORVEL_FAKE_FLAG(setMaximizable, def.maximizable)
QUORVEL_FAKE_FLAG(setAlwaysOnTop, def.alwaysOnTop)
QUORVEL_FAKE_FLAG(setFullscreen, fullscreen)
QUORVEL_FAKE_FLAG(setSkipTaskbar, def.skipTaskbar)
#undef QUORVEL_FAKE_FLAG

Status FakeWindowSystem::maximize(const QString& label) {
    // The maximized and minimized flags are kept independently. None of these four calls clears
    // the other flag.
    return mutate(QStringLiteral("maximize"), label, {}, [](Window& w) { w.maximized = true; });
}

Status FakeWindowSystem::unmaximize(const QString& label) {
    return mutate(QStringLiteral("unmaximize"), label, {}, [](Window& w) { w.maximized = false; });
}

Status FakeWindowSystem::minimize(const QString& label) {
    return mutate(QStringLiteral("minimize"), label, {}, [](Window& w) { w.minimized = true; });
}

Status FakeWindowSystem::unminimize(const QString& label) {
    return mutate(QStringLiteral("unminimize"), label, {}, [](Window& w) { w.minimized = false; });
}

Result<bool> FakeWindowSystem::isVisible(const QString& label) const {
    return query<bool>(QStringLiteral("isVisible"), label, [](const Window& w) { return w.visible; });
}

Result<bool> FakeWindowSystem::isMinimized(const QString& label) const {
    return query<bool>(QStringLiteral("isMinimized"), label,
                       [](const Window& w) { return w.minimized; });
}

Result<bool> FakeWindowSystem::isMaximized(const QString& label) const {
    return query<bool>(QStringLiteral("isMaximized"), label,
                       [](const Window& w) { return w.maximized; });
}

Result<bool> FakeWindowSystem::isFullscreen(const QString& label) const {
    return query<bool>(QStringLiteral("isFullscreen"), label,
                       [](const Window& w) { return w.fullscreen; });
}

Result<bool> FakeWindowSystem::isFocused(const QString& label) const {
    return query<bool>(QStringLiteral("isFocused"), label, [](const Window& w) { return w.focused; });
}

Result<QString> FakeWindowSystem::title(const QString& label) const {
    return query<QString>(QStringLiteral("title"), label,
                          [](const Window& w) { return w.def.title; });
}

// A window with no current monitor reports 1.0.
Result<double> FakeWindowSystem::scaleFactor(const QString& label) const {
    return query<double>(QStringLiteral("scaleFactor"), label, [](const Window& w) {
        return w.monitor ? w.monitor->scaleFactor : 1.0;
    });
}

// Outer and inner queries read the same fields, so no frame offset is ever reported.
Result<QPoint> FakeWindowSystem::outerPosition(const QString& label) const {
    return query<QPoint>(QStringLiteral("outerPosition"), label,
                         [](const Window& w) { return w.position; });
}

Result<QSize> FakeWindowSystem::outerSize(const QString& label) const {
    return query<QSize>(QStringLiteral("outerSize"), label, [](const Window& w) { return w.size; });
}

Result<QPoint> FakeWindowSystem::innerPosition(const QString& label) const {
    return query<QPoint>(QStringLiteral("innerPosition"), label,
                         [](const Window& w) { return w.position; });
}

Result<QSize> FakeWindowSystem::innerSize(const QString& label) const {
    return query<QSize>(QStringLiteral("innerSize"), label, [](const Window& w) { return w.size; });
}

// The point is stored as given. It is not clamped to any monitor and does not change the window's
// monitor.
Status FakeWindowSystem::setPosition(const QString& label, QPoint physical) {
    return mutate(QStringLiteral("setPosition"), label, pointText(physical),
                  [physical](Window& w) { w.position = physical; });
}

Status FakeWindowSystem::setSize(const QString& label, QSize physical) {
    return mutate(QStringLiteral("setSize"), label, sizeText(physical),
                  [physical](Window& w) { w.size = physical; });
}

// No value is logged as "none". The limit is only stored and is not applied to the window's size.
Status FakeWindowSystem::setMinimumSize(const QString& label, std::optional<QSize> logical) {
    return mutate(QStringLiteral("setMinimumSize"), label,
                  logical ? sizeText(*logical) : QStringLiteral("none"),
                  [logical](Window& w) { w.def.minimumSize = logical; });
}

Status FakeWindowSystem::setMaximumSize(const QString& label, std::optional<QSize> logical) {
    return mutate(QStringLiteral("setMaximumSize"), label,
                  logical ? sizeText(*logical) : QStringLiteral("none"),
                  [logical](Window& w) { w.def.maximumSize = logical; });
}

// Only logs the call and checks it against failures and the window's existence.
Status FakeWindowSystem::startDragging(const QString& label) {
    return mutate(QStringLiteral("startDragging"), label, {}, [](Window&) {});
}

// Logged as "monitors()". It fails under the "monitors" key or the "monitors:" key.
Result<QList<Monitor>> FakeWindowSystem::monitors() const {
    if (auto error = record(QStringLiteral("monitors"), {})) {
        return Result<QList<Monitor>>::failure(*error);
    }
    return Result<QList<Monitor>>::of(m_monitors);
}

// The first monitor is the primary one. An empty list gives no monitor.
Result<std::optional<Monitor>> FakeWindowSystem::primaryMonitor() const {
    if (auto error = record(QStringLiteral("primaryMonitor"), {})) {
        return Result<std::optional<Monitor>>::failure(*error);
    }
    return Result<std::optional<Monitor>>::of(
        m_monitors.isEmpty() ? std::nullopt : std::optional<Monitor>(m_monitors.first()));
}

Result<std::optional<Monitor>> FakeWindowSystem::currentMonitor(const QString& label) const {
    return query<std::optional<Monitor>>(QStringLiteral("currentMonitor"), label,
                                         [](const Window& w) { return w.monitor; });
}

// With an empty label the call is logged as, for example, "monitorAt(,10,20)". The first monitor
// whose rect() contains the point wins.
Result<std::optional<Monitor>> FakeWindowSystem::monitorAt(QPoint physical) const {
    if (auto error = record(QStringLiteral("monitorAt"), {}, pointText(physical))) {
        return Result<std::optional<Monitor>>::failure(*error);
    }
    for (const Monitor& m : m_monitors) {
        if (m.rect().contains(physical)) return Result<std::optional<Monitor>>::of(m);
    }
    return Result<std::optional<Monitor>>::of(std::nullopt);
}

// Returns (0, 0) until setCursor is called.
Result<QPoint> FakeWindowSystem::cursorPosition() const {
    if (auto error = record(QStringLiteral("cursorPosition"), {})) {
        return Result<QPoint>::failure(*error);
    }
    return Result<QPoint>::of(m_cursor);
}

// Not logged, and an unknown label is ignored. Only userRequestsClose consults the handler.
void FakeWindowSystem::setCloseRequestHandler(const QString& label, CloseRequestHandler handler) {
    if (Window* w = window(label)) w->closeHandler = std::move(handler);
}

}  // namespace quorvel::testing
