/*
 * Provides the window system on Qt widgets. Windows are built from registered page factories, kept
 * in m_windows by label, and tagged with a dynamic property, so that events and focus changes can
 * be traced back to a label. Each entry's definition (def) is updated by every setter, and the
 * window flags and size limits are recomputed from it through applyFlags and applySizePolicy
 * whenever a field, the window state or the fixed size changes. Positions and sizes cross the
 * interface in physical pixels and are converted to Qt's logical pixels with the scale of the
 * screen concerned. The event filter lets a close handler refuse closes and turns activation
 * changes into focusChanged; destroying a window removes its entry and emits windowClosed.
 */
#include "host/qt_window_system.h"

#include <utility>

#include "host/screen_geometry.h"
#include "host/window_flags.h"
#include "host/window_placement.h"
#include "host/window_size_limits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <optional>
#include <utility>

namespace quorvel::host {

namespace {
// The dynamic property holding a window's label; labelOf reads it, and a widget without it yields
// an empty label and is ignored.
constexpr char kLabelProperty[] = "quorvelWindowLabel";
}  // namespace

using namespace screens;

QtWindowSystem::QtWindowSystem(QObject* parent) : WindowSystem(parent) {
    // Keyboard focus entering one of our windows from outside it: the page gained focus. The
    // window's own focus-in notification is not a reliable signal for this, since a widget
    // window receives no focus event of its own while a child holds the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Null when focus leaves the application altogether.
        if (!now) return;
        const QString label = labelOf(now->window());
        if (label.isEmpty()) return;
        // Focus moving between widgets of the same window is not the page gaining focus.
        if (old && old->window() == now->window()) return;
        emit pageFocused(label);
    });
}

QtWindowSystem::~QtWindowSystem() {
    // The windows go with the window system, before the services their pages hold on to (the
    // scheduler, the bridge) are destroyed by their owner.
    const auto entries = m_windows;
    m_windows.clear();
    for (const Entry& entry : entries) {
        // Null when the widget is already gone, for example closed with WA_DeleteOnClose.
        if (!entry.widget) continue;
        entry.widget->removeEventFilter(this);
        disconnect(entry.widget, nullptr, this, nullptr);
        delete entry.widget.data();
    }
}

void QtWindowSystem::registerPage(const QString& page, PageFactory factory) {
    // A second factory under the same page name replaces the first.
    m_pages.insert(page, std::move(factory));
}

QWidget* QtWindowSystem::widget(const QString& label) const {
    const Entry* e = find(label);
    return e ? e->widget.data() : nullptr;
}

QtWindowSystem::Entry* QtWindowSystem::find(const QString& label) {
    auto it = m_windows.find(label);
    // An entry whose widget has been destroyed counts as missing everywhere find is used.
    if (it == m_windows.end() || !it->widget) return nullptr;
    return &*it;
}

const QtWindowSystem::Entry* QtWindowSystem::find(const QString& label) const {
    auto it = m_windows.constFind(label);
    if (it == m_windows.constEnd() || !it->widget) return nullptr;
    return &*it;
}

Status QtWindowSystem::missing(const QString& label) const {
    return Status::failure(QStringLiteral("window not found: ") + label);
}

QScreen* QtWindowSystem::screenOf(const QWidget* widget) const {
    if (!widget) return QGuiApplication::primaryScreen();
    // The screen under the window's top-left corner is the one Qt converts its geometry with; a
    // window not shown yet still reports the screen it was made on.
    return screenAtLogical(contentGeometry(widget).topLeft(), widget->screen());
}

double QtWindowSystem::ratio(const QWidget* widget) const {
    const QScreen* screen = screenOf(widget);
    return screen ? screen->devicePixelRatio() : 1.0;
}

QString QtWindowSystem::labelOf(const QObject* object) const {
    return object ? object->property(kLabelProperty).toString() : QString();
}

QStringList QtWindowSystem::labels() const {
    QStringList out;
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it) {
        if (it->widget) out.append(it.key());
    }
    // Sorted so callers get a stable order whatever the map's iteration order.
    out.sort();
    return out;
}

bool QtWindowSystem::exists(const QString& label) const {
    return find(label) != nullptr;
}

Status QtWindowSystem::createWindow(const WindowSpec& def) {
    // The checks run before the factory is called, so a rejected spec never builds a page.
    if (def.label.isEmpty()) return Status::failure(QStringLiteral("a window needs a label"));
    if (exists(def.label)) {
        return Status::failure(QStringLiteral("a window with the label ") + def.label +
                               QStringLiteral(" already exists"));
    }
    const auto factory = m_pages.constFind(def.page);
    if (factory == m_pages.constEnd()) {
        return Status::failure(QStringLiteral("no page named ") + def.page);
    }
    QWidget* w = (*factory)(def);
    if (!w) return Status::failure(QStringLiteral("the page could not be created: ") + def.page);

    // Closing destroys the widget, and its destroyed handler below removes the entry.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setProperty(kLabelProperty, def.label);
    w->setWindowTitle(def.title);
    if (def.transparent) {
        w->setAttribute(Qt::WA_TranslucentBackground);
    }
    // A window not meant to take focus is shown without activating it.
    w->setAttribute(Qt::WA_ShowWithoutActivating, !def.focused);

    Entry entry;
    entry.widget = w;
    entry.def = def;
    // The size windowSizeLimits receives as the fixed size; it starts at the requested inner size
    // and is later changed by setSize and setResizable.
    entry.fixedLogicalSize = def.innerSize;
    m_windows.insert(def.label, entry);
    // The entry stored in the map is the one later calls change, so flags and limits are applied
    // to it, not to the local copy.
    Entry& stored = *find(def.label);

    applyFlags(stored);
    w->resize(def.innerSize);
    applySizePolicy(stored);

    if (def.position) {
        // The position is in physical pixels: the window is moved onto the screen containing it,
        // and that screen's ratio converts it to logical pixels. A point on no screen falls back
        // to the window's own screen.
        QScreen* screen = screenAtPhysical(*def.position);
        if (screen) w->setScreen(screen);
        w->move(toLogical(*def.position, screen ? screen : screenOf(w)));
    } else if (def.centered) {
        // Centred on the screen under the cursor. Worked numbers: available area 1920x1040 at the
        // origin has centre (959, 519); an 800x600 window moves to (559, 219).
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect area = screen->availableGeometry();
            w->move(area.center() - QPoint(def.innerSize.width() / 2, def.innerSize.height() / 2));
        }
    }
    if (def.fullscreen) w->setWindowState(w->windowState() | Qt::WindowFullScreen);

    w->installEventFilter(this);
    const QString label = def.label;
    // The entry is removed only if it still holds this widget or none, so a newer window that has
    // taken the label keeps its entry when the older one is destroyed.
    connect(w, &QObject::destroyed, this, [this, label, w]() {
        auto it = m_windows.find(label);
        if (it != m_windows.end() && (it->widget.isNull() || it->widget.data() == w)) {
            m_windows.erase(it);
            emit windowClosed(label);
        }
    });

    if (def.visible) {
        w->show();
        if (def.focused) {
            w->raise();
            w->activateWindow();
        }
    }
    // Emitted for hidden windows too, after all setup is done.
    emit windowCreated(label);
    return Status::success();
}

void QtWindowSystem::applyFlags(Entry& entry) {
    applyWindowFlags(entry.widget, windowFlagsFor(entry.def));
}

void QtWindowSystem::applySizePolicy(Entry& entry) {
    applySizePolicy(entry, entry.widget->windowState());
}

void QtWindowSystem::applySizePolicy(Entry& entry, Qt::WindowStates states) {
    QWidget* w = entry.widget;
    // Limits depend on the definition, the given window state and the fixed size; the two-argument
    // form lets callers apply the limits of a state before entering it.
    const WindowSizeLimits limits = windowSizeLimits(entry.def, states, entry.fixedLogicalSize);
    w->setMinimumSize(limits.minimum);
    w->setMaximumSize(limits.maximum);
}

Status QtWindowSystem::show(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    e->def.visible = true;
    e->widget->show();
    return Status::success();
}

Status QtWindowSystem::hide(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    e->def.visible = false;
    e->widget->hide();
    return Status::success();
}

Status QtWindowSystem::close(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    // Lets the event filter pass this close without asking the close handler or the closable flag;
    // reset if the widget still refuses.
    e->closingByRequest = true;
    if (!e->widget->close()) {
        e->closingByRequest = false;
        return Status::failure(QStringLiteral("the window refused to close"));
    }
    return Status::success();
}

Status QtWindowSystem::setFocus(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    // A hidden window cannot be raised or activated, so this fails instead of silently doing
    // nothing.
    if (!e->widget->isVisible()) return Status::failure(QStringLiteral("window is hidden"));
    e->widget->raise();
    e->widget->activateWindow();
    return Status::success();
}

Status QtWindowSystem::setTitle(const QString& label, const QString& title) {
    Entry* e = find(label);
    if (!e) return missing(label);
    e->def.title = title;
    e->widget->setWindowTitle(title);
    return Status::success();
}

// Each generated setter stores the flag in the definition and reapplies all flags from it.
#define QUORVEL_FLAG_SETTER(method, field)                         \
    Status QtWindowSystem::method(const QString& label, bool on) { \
        Entry* e = find(label);                                    \
        if (!e) return missing(label);                             \
        e->def.field = on;                                         \
        applyFlags(*e);                                            \
        return Status::success();                                  \
    }

QUORVEL_FLAG_SETTER(setDecorations, decorations)
QUORVEL_FLAG_SETTER(setClosable, closable)
QUORVEL_FLAG_SETTER(setMinimizable, minimizable)
QUORVEL_FLAG_SETTER(setMaximizable, maximizable)
QUORVEL_FLAG_SETTER(setAlwaysOnTop, alwaysOnTop)
QUORVEL_FLAG_SETTER(setSkipTaskbar, skipTaskbar)
#undef QUORVEL_FLAG_SETTER

Status QtWindowSystem::setResizable(const QString& label, bool on) {
    Entry* e = find(label);
    if (!e) return missing(label);
    // Turning resizing off freezes the window at its current content size, unless it is fullscreen
    // or maximized; then the earlier fixed size is kept, since the current size belongs to that
    // state.
    if (!on && e->def.resizable &&
        !(e->widget->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized))) {
        e->fixedLogicalSize = contentGeometry(e->widget).size();
    }
    e->def.resizable = on;
    applySizePolicy(*e);
    return Status::success();
}

Status QtWindowSystem::setFullscreen(const QString& label, bool on) {
    Entry* e = find(label);
    if (!e) return missing(label);
    e->def.fullscreen = on;
    QWidget* w = e->widget;
    Qt::WindowStates states = w->windowState();
    if (on) {
        // The limits of the target state go in first, so the old limits do not hold the window
        // back from filling the screen.
        applySizePolicy(*e, states | Qt::WindowFullScreen);
        w->setWindowState(states | Qt::WindowFullScreen);
    } else {
        states &= ~Qt::WindowFullScreen;
        // A maximize asked for while fullscreen is applied now, and the flag is cleared.
        if (std::exchange(e->maximizedUnderFullscreen, false)) states |= Qt::WindowMaximized;
        w->setWindowState(states);
        applySizePolicy(*e);
    }
    return Status::success();
}

Status QtWindowSystem::maximize(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    const Qt::WindowStates now = e->widget->windowState();
    // Fullscreen without maximized: the request is only remembered, for isMaximized to report and
    // setFullscreen(false) to apply; only a minimized state is cleared.
    if ((now & Qt::WindowFullScreen) && !(now & Qt::WindowMaximized)) {
        e->maximizedUnderFullscreen = true;
        if (now & Qt::WindowMinimized) e->widget->setWindowState(now & ~Qt::WindowMinimized);
        return Status::success();
    }
    // Maximizing also restores a minimized window.
    const Qt::WindowStates states = (now & ~Qt::WindowMinimized) | Qt::WindowMaximized;
    applySizePolicy(*e, states);
    e->widget->setWindowState(states);
    return Status::success();
}

Status QtWindowSystem::unmaximize(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    // Also drops a maximize remembered under fullscreen, so leaving fullscreen does not bring it
    // back.
    e->maximizedUnderFullscreen = false;
    e->widget->setWindowState(e->widget->windowState() & ~Qt::WindowMaximized);
    applySizePolicy(*e);
    return Status::success();
}

Status QtWindowSystem::minimize(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    // Refused here rather than left to the window manager, matching the definition's flag.
    if (!e->def.minimizable) return Status::failure(QStringLiteral("window is not minimisable"));
    e->widget->setWindowState(e->widget->windowState() | Qt::WindowMinimized);
    return Status::success();
}

Status QtWindowSystem::unminimize(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    e->widget->setWindowState(e->widget->windowState() & ~Qt::WindowMinimized);
    return Status::success();
}

template <typename T, typename Read>
Result<T> QtWindowSystem::query(const QString& label, Read read) const {
    const Entry* e = find(label);
    // Any missing label gives the same "window not found" failure as the setters.
    if (!e) return Result<T>::failure(missing(label).error);
    return Result<T>::of(read(*e));
}

Result<bool> QtWindowSystem::isVisible(const QString& label) const {
    return query<bool>(label, [](const Entry& e) { return e.widget->isVisible(); });
}

Result<bool> QtWindowSystem::isMinimized(const QString& label) const {
    return query<bool>(label, [](const Entry& e) { return e.widget->isMinimized(); });
}

Result<bool> QtWindowSystem::isMaximized(const QString& label) const {
    return query<bool>(label, [](const Entry& e) {
        // Reports a maximize remembered under fullscreen as well.
        return e.widget->isMaximized() || e.maximizedUnderFullscreen;
    });
}

Result<bool> QtWindowSystem::isFullscreen(const QString& label) const {
    return query<bool>(label, [](const Entry& e) { return e.widget->isFullScreen(); });
}

Result<bool> QtWindowSystem::isFocused(const QString& label) const {
    return query<bool>(label, [](const Entry& e) { return e.widget->isActiveWindow(); });
}

Result<QString> QtWindowSystem::title(const QString& label) const {
    return query<QString>(label, [](const Entry& e) { return e.widget->windowTitle(); });
}

Result<double> QtWindowSystem::scaleFactor(const QString& label) const {
    return query<double>(label, [this](const Entry& e) { return ratio(e.widget); });
}

void QtWindowSystem::rememberFrameMargins(const Entry& entry) const {
    const QWidget* w = entry.widget;
    // Keeps the last margins measured for a decorated window in its entry, where setPosition
    // passes them to placeWindow; an undecorated window, or margins that cannot be read, leaves
    // the stored ones as they are.
    if (!entry.def.decorations) return;
    const std::optional<QMargins> margins = frameMarginsAround(w);
    if (!margins) return;
    auto it = m_windows.find(w->property(kLabelProperty).toString());
    if (it == m_windows.end()) return;
    it->frameMargins = *margins;
}

Result<QPoint> QtWindowSystem::outerPosition(const QString& label) const {
    return query<QPoint>(label, [this](const Entry& e) {
        rememberFrameMargins(e);
        // Converted with the screen under the window, the same one Qt uses for its geometry.
        return toPhysical(outerGeometry(e.widget).topLeft(), screenOf(e.widget));
    });
}

Result<QSize> QtWindowSystem::outerSize(const QString& label) const {
    return query<QSize>(label, [this](const Entry& e) {
        // Worked numbers: a logical 800x600 frame at ratio 1.5 reads as 1200x900.
        return scaled(outerGeometry(e.widget).size(), ratio(e.widget));
    });
}

Result<QPoint> QtWindowSystem::innerPosition(const QString& label) const {
    return query<QPoint>(label, [this](const Entry& e) {
        return toPhysical(contentGeometry(e.widget).topLeft(), screenOf(e.widget));
    });
}

Result<QSize> QtWindowSystem::innerSize(const QString& label) const {
    return query<QSize>(label, [this](const Entry& e) {
        return scaled(contentGeometry(e.widget).size(), ratio(e.widget));
    });
}

Status QtWindowSystem::setPosition(const QString& label, QPoint physical) {
    Entry* e = find(label);
    if (!e) return missing(label);
    QWidget* w = e->widget;
    QScreen* screen = screenAtPhysical(physical);
    if (!screen) screen = screenOf(w);
    const QPoint logical = toLogical(physical, screen);
    // A window not shown yet takes the screen along, so that its size is read and set in that
    // screen's scale until it is shown there.
    if (screen && !w->testAttribute(Qt::WA_WState_Created)) w->setScreen(screen);
    rememberFrameMargins(*e);
    placeWindow(w, logical, e->def.decorations, e->frameMargins);
    return Status::success();
}

Status QtWindowSystem::setSize(const QString& label, QSize physical) {
    Entry* e = find(label);
    if (!e) return missing(label);
    // Zero or negative sides are refused before anything changes.
    if (physical.width() <= 0 || physical.height() <= 0) {
        return Status::failure(QStringLiteral("invalid size"));
    }
    QWidget* w = e->widget;
    // Worked numbers: 1200x900 physical at ratio 1.5 becomes 800x600 logical, which also becomes
    // the fixed size.
    const QSize logical = scaled(physical, 1.0 / ratio(w));
    e->fixedLogicalSize = logical;
    applySizePolicy(*e);
    if (w->testAttribute(Qt::WA_WState_Created)) {
        // resize() keeps the widget's own idea of its position, which may be stale (see
        // contentGeometry): the window keeps the place it has.
        w->setGeometry(QRect(contentGeometry(w).topLeft(), logical));
    } else {
        w->resize(logical);
    }
    return Status::success();
}

Status QtWindowSystem::setMinimumSize(const QString& label, std::optional<QSize> logical) {
    Entry* e = find(label);
    if (!e) return missing(label);
    e->def.minimumSize = logical;
    applySizePolicy(*e);
    return Status::success();
}

Status QtWindowSystem::setMaximumSize(const QString& label, std::optional<QSize> logical) {
    Entry* e = find(label);
    if (!e) return missing(label);
    e->def.maximumSize = logical;
    applySizePolicy(*e);
    return Status::success();
}

Status QtWindowSystem::startDragging(const QString& label) {
    Entry* e = find(label);
    if (!e) return missing(label);
    QWindow* handle = e->widget->windowHandle();
    // Fails when there is no native window yet or the platform cannot start a system move.
    if (!handle || !handle->startSystemMove()) {
        return Status::failure(QStringLiteral("the window system cannot move this window"));
    }
    return Status::success();
}

Result<QList<Monitor>> QtWindowSystem::monitors() const {
    return Result<QList<Monitor>>::of(allMonitors());
}

Result<std::optional<Monitor>> QtWindowSystem::primaryMonitor() const {
    // Empty when there is no primary screen.
    return Result<std::optional<Monitor>>::of(monitorOf(QGuiApplication::primaryScreen()));
}

Result<std::optional<Monitor>> QtWindowSystem::currentMonitor(const QString& label) const {
    return query<std::optional<Monitor>>(
        label, [](const Entry& e) { return monitorOf(e.widget->screen()); });
}

Result<std::optional<Monitor>> QtWindowSystem::monitorAt(QPoint physical) const {
    return Result<std::optional<Monitor>>::of(monitorAtPhysical(physical));
}

Result<QPoint> QtWindowSystem::cursorPosition() const {
    return Result<QPoint>::of(cursorPhysical());
}

void QtWindowSystem::setCloseRequestHandler(const QString& label, CloseRequestHandler handler) {
    // An unknown label is ignored; a handler set before the window exists is not kept.
    auto it = m_windows.find(label);
    if (it != m_windows.end()) it->closeHandler = std::move(handler);
}

bool QtWindowSystem::eventFilter(QObject* watched, QEvent* event) {
    // Every event of every window passes here (a repaint each second, too): only the two that
    // matter look the window up.
    if (event->type() != QEvent::Close && event->type() != QEvent::ActivationChange) return false;
    const QString label = labelOf(watched);
    if (label.isEmpty()) return false;
    switch (event->type()) {
        case QEvent::Close: {
            Entry* e = find(label);
            // Closes of untracked windows and closes requested through close() pass untouched.
            if (!e || e->closingByRequest) return false;
            // A window that is not closable shows no close button, but the window manager can
            // still ask (a shortcut, a task bar menu): its owner decides, when it has a say.
            const bool allow = e->closeHandler ? e->closeHandler() : e->def.closable;
            if (!allow) {
                event->ignore();
                // Ignoring the event and returning true stops the close; the widget stays open.
                return true;
            }
            return false;
        }
        case QEvent::ActivationChange: {
            const auto* w = static_cast<QWidget*>(watched);
            // Reports both gaining and losing activation, unlike pageFocused, which reports only
            // focus coming from outside the window.
            emit focusChanged(label, w->isActiveWindow());
            return false;
        }
        default:
            return false;
    }
}

}  // namespace quorvel::host
