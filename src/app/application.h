#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/links.h"
#include "host/qt_window_system.h"
#include "host/single_instance.h"

#include <QObject>
#include <memory>

namespace quorvel::app {

// Owns the host services for the life of the process and creates the main window.
class Application : public QObject {
    Q_OBJECT
public:
    Application();
    ~Application() override;

    // Takes the single-instance lock; false when another copy runs and was asked to come forward.
    bool claimInstance();
    // Creates the main window. False when it could not be created.
    bool start();

    host::QtWindowSystem& windows() { return *m_windows; }
    host::CommandBridge& bridge() { return *m_bridge; }
    host::EventBus& bus() { return *m_bus; }

private:
    void bringMainWindowForward();

    std::unique_ptr<host::QtWindowSystem> m_windows;
    std::unique_ptr<host::CommandBridge> m_bridge;
    std::unique_ptr<host::EventBus> m_bus;
    std::unique_ptr<host::SingleInstance> m_instance;
    host::DesktopUrlOpener m_urlOpener;
    host::SystemClock m_clock;
};

// The whole process: returns the exit code.
int run(int argc, char** argv);

}  // namespace quorvel::app
