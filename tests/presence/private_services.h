#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Private stand-ins for the services the presence sources talk to, each started by the test that
// needs it and stopped with it: an X server, a message bus, a mocked D-Bus service.
namespace quorvel::testing {

class PrivateServices {
public:
    PrivateServices() = default;
    ~PrivateServices();
    PrivateServices(const PrivateServices&) = delete;
    PrivateServices& operator=(const PrivateServices&) = delete;

    // Starts Xvfb on a free display and returns its name (":5"), or empty.
    QString startDisplay();
    // Starts a message bus of its own and connects to it under `connectionName`. The bus is
    // invalid when it could not start.
    QDBusConnection startBus(const QString& connectionName);
    // Runs `python3 -m dbusmock ARGS` on `bus` and waits until `serviceName` appears there.
    bool startMock(const QDBusConnection& bus, const QStringList& arguments,
                   const QString& serviceName);

    // The address of a bus started here.
    QString addressOf(const QDBusConnection& bus) const;

    // Runs a program to its end with DISPLAY set to the private display.
    bool runOnDisplay(const QString& program, const QStringList& arguments);

private:
    QProcess* launch(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment);

    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<std::pair<QString, QString>> m_buses;  // connection name, address
    QString m_display;
};

// A call on the mock's own interface (org.freedesktop.DBus.Mock) at `path`; true when it answered.
bool callMock(const QDBusConnection& bus, const QString& service, const QString& path,
              const QString& method, const QVariantList& arguments);

}  // namespace quorvel::testing
