#pragma once

#include "host/window_system.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace quorvel::testing {

// A window system that only records. Every request is appended to calls() as
// "operation(label[,argument])"; any operation can be told to fail, and any monitor layout can
// be reported.
class FakeWindowSystem final : public host::WindowSystem {
    Q_OBJECT
public:
    struct Window {
        host::WindowSpec def;
        bool visible = false;
        bool minimized = false;
        bool maximized = false;
        bool fullscreen = false;
        bool focused = false;
        QPoint position;
        QSize size;
        std::optional<host::Monitor> monitor;  // none: the window reports no current monitor
        CloseRequestHandler closeHandler;
    };

    explicit FakeWindowSystem(QObject* parent = nullptr);

    // Failures: an operation name ("close", "setFocus", "isFullscreen", "createWindow", ...),
    // optionally narrowed to one label as "close:settings".
    void failAlways(const QString& operation, const QString& error = QStringLiteral("boom"));
    void failNext(const QString& operation, const QString& error = QStringLiteral("boom"));
    void clearFailures();

    // Monitors as the system reports them; the first is primary. New windows are placed on it.
    void setMonitors(const QList<host::Monitor>& monitors);
    void setCurrentMonitor(const QString& label, std::optional<host::Monitor> monitor);
    void setCursor(QPoint position) { m_cursor = position; }

    // Direct access for arranging a scene and checking results.
    Window* window(const QString& label);
    const QStringList& calls() const { return m_calls; }
    QStringList callsFor(const QString& label) const;
    void clearCalls() { m_calls.clear(); }
    // Adds a window without recording a call, as if it already existed.
    void addExisting(const host::WindowSpec& def);
    // The user asks to close the window (title-bar button): asks the close-request handler.
    bool userRequestsClose(const QString& label);
    // The window gains or loses focus from outside.
    void setFocused(const QString& label, bool focused);

    QStringList labels() const override;
    bool exists(const QString& label) const override;
    host::Status createWindow(const host::WindowSpec& def) override;

    host::Status show(const QString& label) override;
    host::Status hide(const QString& label) override;
    host::Status close(const QString& label) override;
    host::Status setFocus(const QString& label) override;
    host::Status setTitle(const QString& label, const QString& title) override;

    host::Status setDecorations(const QString& label, bool on) override;
    host::Status setResizable(const QString& label, bool on) override;
    host::Status setClosable(const QString& label, bool on) override;
    host::Status setMinimizable(const QString& label, bool on) override;
    host::Status setMaximizable(const QString& label, bool on) override;
    host::Status setAlwaysOnTop(const QString& label, bool on) override;
    host::Status setFullscreen(const QString& label, bool on) override;
    host::Status setSkipTaskbar(const QString& label, bool on) override;

    host::Status maximize(const QString& label) override;
    host::Status unmaximize(const QString& label) override;
    host::Status minimize(const QString& label) override;
    host::Status unminimize(const QString& label) override;

    host::Result<bool> isVisible(const QString& label) const override;
    host::Result<bool> isMinimized(const QString& label) const override;
    host::Result<bool> isMaximized(const QString& label) const override;
    host::Result<bool> isFullscreen(const QString& label) const override;
    host::Result<bool> isFocused(const QString& label) const override;
    host::Result<QString> title(const QString& label) const override;
    host::Result<double> scaleFactor(const QString& label) const override;

    host::Result<QPoint> outerPosition(const QString& label) const override;
    host::Result<QSize> outerSize(const QString& label) const override;
    host::Result<QPoint> innerPosition(const QString& label) const override;
    host::Result<QSize> innerSize(const QString& label) const override;
    host::Status setPosition(const QString& label, QPoint physical) override;
    host::Status setSize(const QString& label, QSize physical) override;
    host::Status setMinimumSize(const QString& label, std::optional<QSize> logical) override;
    host::Status setMaximumSize(const QString& label, std::optional<QSize> logical) override;

    host::Status startDragging(const QString& label) override;

    host::Result<QList<host::Monitor>> monitors() const override;
    host::Result<std::optional<host::Monitor>> primaryMonitor() const override;
    host::Result<std::optional<host::Monitor>> currentMonitor(const QString& label) const override;
    host::Result<std::optional<host::Monitor>> monitorAt(QPoint physical) const override;
    host::Result<QPoint> cursorPosition() const override;

    void setCloseRequestHandler(const QString& label, CloseRequestHandler handler) override;

private:
    // Records the call and returns the configured failure for it, if any.
    std::optional<QString> record(const QString& operation, const QString& label,
                                  const QString& argument = {}) const;
    template <typename T, typename F>
    host::Result<T> query(const QString& operation, const QString& label, F read) const;
    host::Status mutate(const QString& operation, const QString& label, const QString& argument,
                        const std::function<void(Window&)>& change);

    QHash<QString, Window> m_windows;
    QStringList m_windowOrder;
    QList<host::Monitor> m_monitors;
    QPoint m_cursor;
    mutable QStringList m_calls;
    QHash<QString, QString> m_failAlways;
    mutable QHash<QString, QString> m_failNext;
};

}  // namespace quorvel::testing
