#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The window system seam: every window operation the application performs, addressed by the
// window's label. Each request reports success or failure so the caller can log
// "[window] <operation> failed" and carry on; none of them throws.
namespace quorvel::host {

struct Status {
    bool ok = true;
    QString error;
    static Status success() { return {}; }
    static Status failure(QString message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

template <typename T>
struct Result {
    std::optional<T> value;
    QString error;
    static Result of(T v) { return {std::move(v), {}}; }
    static Result failure(QString message) { return {std::nullopt, std::move(message)}; }
    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
};

// A monitor as the window system reports it, in physical pixels.
struct Monitor {
    QString name;
    QPoint position;
    QSize size;
    double scaleFactor = 1.0;
    QRect workArea;

    QRect rect() const { return {position, size}; }
    bool operator==(const Monitor& other) const {
        return position == other.position && size == other.size;
    }
};

// Everything needed to create a top-level window. Sizes are logical pixels, like the
// definitions the windows are created from; positions are physical pixels.
struct WindowSpec {
    QString label;
    QString title;
    QString page;  // "index.html", "settings.html", "break-overlay.html", ...
    QString query;  // the page address's query, e.g. "theme=dark"
    QString fragment;  // the page address's fragment, e.g. "privacy"
    QSize innerSize{800, 600};
    std::optional<QSize> minimumSize;
    std::optional<QSize> maximumSize;
    std::optional<QPoint> position;
    bool centered = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool transparent = false;
    bool alwaysOnTop = false;
    bool fullscreen = false;
    bool skipTaskbar = false;
    bool focused = true;
    bool visible = true;
};

class WindowSystem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowSystem() override = default;

    // Windows by label.
    virtual QStringList labels() const = 0;
    virtual bool exists(const QString& label) const = 0;
    virtual Status createWindow(const WindowSpec& def) = 0;

    virtual Status show(const QString& label) = 0;
    virtual Status hide(const QString& label) = 0;
    // Closes the window as the application asks it to; the close-request handler is not asked.
    virtual Status close(const QString& label) = 0;
    virtual Status setFocus(const QString& label) = 0;
    virtual Status setTitle(const QString& label, const QString& title) = 0;

    // Frame and behaviour flags.
    virtual Status setDecorations(const QString& label, bool on) = 0;
    virtual Status setResizable(const QString& label, bool on) = 0;
    virtual Status setClosable(const QString& label, bool on) = 0;
    virtual Status setMinimizable(const QString& label, bool on) = 0;
    virtual Status setMaximizable(const QString& label, bool on) = 0;
    virtual Status setAlwaysOnTop(const QString& label, bool on) = 0;
    virtual Status setFullscreen(const QString& label, bool on) = 0;
    virtual Status setSkipTaskbar(const QString& label, bool on) = 0;

    virtual Status maximize(const QString& label) = 0;
    virtual Status unmaximize(const QString& label) = 0;
    virtual Status minimize(const QString& label) = 0;
    virtual Status unminimize(const QString& label) = 0;

    // Queries.
    virtual Result<bool> isVisible(const QString& label) const = 0;
    virtual Result<bool> isMinimized(const QString& label) const = 0;
    virtual Result<bool> isMaximized(const QString& label) const = 0;
    virtual Result<bool> isFullscreen(const QString& label) const = 0;
    virtual Result<bool> isFocused(const QString& label) const = 0;
    virtual Result<QString> title(const QString& label) const = 0;
    virtual Result<double> scaleFactor(const QString& label) const = 0;

    // Geometry in physical pixels. Outer includes the frame; inner is the content area.
    virtual Result<QPoint> outerPosition(const QString& label) const = 0;
    virtual Result<QSize> outerSize(const QString& label) const = 0;
    virtual Result<QPoint> innerPosition(const QString& label) const = 0;
    virtual Result<QSize> innerSize(const QString& label) const = 0;
    virtual Status setPosition(const QString& label, QPoint physical) = 0;
    virtual Status setSize(const QString& label, QSize physical) = 0;
    virtual Status setMinimumSize(const QString& label, std::optional<QSize> logical) = 0;
    virtual Status setMaximumSize(const QString& label, std::optional<QSize> logical) = 0;

    // Moves the window with the pointer until the button is released.
    virtual Status startDragging(const QString& label) = 0;

    // Monitors.
    virtual Result<QList<Monitor>> monitors() const = 0;
    virtual Result<std::optional<Monitor>> primaryMonitor() const = 0;
    virtual Result<std::optional<Monitor>> currentMonitor(const QString& label) const = 0;
    virtual Result<std::optional<Monitor>> monitorAt(QPoint physical) const = 0;
    virtual Result<QPoint> cursorPosition() const = 0;

    // Asked when the user (or the desktop) requests to close the window, also while it is not
    // closable (the window manager may ask without a close button). Return false to keep it
    // open. With no handler, a closable window closes and any other stays.
    using CloseRequestHandler = std::function<bool()>;
    virtual void setCloseRequestHandler(const QString& label, CloseRequestHandler handler) = 0;

signals:
    void windowCreated(const QString& label);
    void windowClosed(const QString& label);
    void focusChanged(const QString& label, bool focused);
    // Keyboard focus moved into the window's page from outside it.
    void pageFocused(const QString& label);
};

}  // namespace quorvel::host
