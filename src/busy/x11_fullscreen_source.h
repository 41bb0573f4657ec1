#pragma once

#include "busy/busy_source.h"

#include <QByteArray>
#include <functional>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

// Presenting on X11: the active window (the root window's _NET_ACTIVE_WINDOW) is full screen
// (its _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN) and belongs to another application. No
// polling: while watching, a connection of its own follows the property changes of the root
// window and of the active window.
namespace quorvel::busy {

class X11FullscreenSource final : public BusySource {
    Q_OBJECT
public:
    // Whether a window is one of the app's own, from its id and its _NET_WM_PID (0 when unset).
    using OwnWindow = std::function<bool(quint32 window, qint64 pid)>;

    // Connects to `display` (":0"; empty for $DISPLAY). None when there is no X server. By
    // default a window is ours when its _NET_WM_PID is this process.
    static std::unique_ptr<X11FullscreenSource> open(const QByteArray& display,
                                                     OwnWindow ownWindow = {},
                                                     QObject* parent = nullptr);
    ~X11FullscreenSource() override;

    Kind kind() const override { return Kind::Presenting; }
    QString name() const override { return QStringLiteral("X11 full-screen window"); }

protected:
    void watch(bool on) override;

private:
    struct Atoms {
        quint32 activeWindow = 0;
        quint32 state = 0;
        quint32 fullscreen = 0;
        quint32 pid = 0;
    };
    X11FullscreenSource(xcb_connection_t* connection, quint32 root, const Atoms& atoms,
                        OwnWindow ownWindow, QObject* parent);
    void readEvents();
    // Follows the window the root names as active now, and reads its state.
    void followActiveWindow();
    void selectProperties(quint32 window, bool on);
    void evaluate();

    xcb_connection_t* m_connection;
    quint32 m_root;
    Atoms m_atoms;
    OwnWindow m_ownWindow;
    quint32 m_active = 0;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quorvel::busy
