/*
 * Starts Xvfb, dbus-daemon and python dbusmock as child processes for the presence tests and stops
 * them when the PrivateServices object goes away. launch keeps each QProcess in m_processes in
 * start order. readFirstLine takes the display number or bus address each child prints first on
 * standard output. startBus records each connection name with its address, so startMock can hand
 * that address to the mock; a bus must be started before any mock on it. callMock then drives a
 * running mock through its Mock interface.
 */
#include "private_services.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTest>

namespace quorvel::testing {

namespace {

// Starting a service on a busy machine can take a while; the waits end as soon as it is there.
constexpr int kStartTimeoutMs = 30'000;

// The Python that has python3-dbusmock: Debian's own, whatever else is first on the PATH.
QString debianPython() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Polls standard output until a full line arrives, the process stops or the timeout passes, and
// returns that line trimmed. The wait's own result is dropped; callers only test for an empty
// answer.
QString readFirstLine(QProcess& process) {
    QByteArray line;
    (void)QTest::qWaitFor(
        [&] {
            line += process.readAllStandardOutput();
            // Stopping on NotRunning keeps a child that died before printing from holding the
            // whole 30 seconds.
            return line.contains('\n') || process.state() == QProcess::NotRunning;
        },
        kStartTimeoutMs);
    return QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
}

}  // namespace

PrivateServices::~PrivateServices() {
    // Connections are dropped first, while the daemons they talk to still run.
    for (const auto& [name, address] : m_buses) QDBusConnection::disconnectFromBus(name);
    // The last started first: mocks before their bus.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        (*it)->terminate();
        // A process that has not exited 5 s after terminate is killed, and the second wait lets
        // the kill take effect.
        if (!(*it)->waitForFinished(5000)) (*it)->kill();
        (*it)->waitForFinished(5000);
    }
}

// Owns the started process and returns a pointer that stays valid until the destructor. When the
// program does not start in time, the process is destroyed and nullptr is returned. Separate
// channels keep standard error out of what readFirstLine reads.
QProcess* PrivateServices::launch(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(kStartTimeoutMs)) return nullptr;
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

// With -displayfd 1, Xvfb picks a free display itself and writes its number to standard output, so
// an answer of "5" becomes ":5".
QString PrivateServices::startDisplay() {
    QProcess* xvfb =
        launch(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")},
               QProcessEnvironment::systemEnvironment());
    if (!xvfb) return {};
    const QString number = readFirstLine(*xvfb);
    if (number.isEmpty()) return {};
    m_display = QLatin1Char(':') + number;
    return m_display;
}

QDBusConnection PrivateServices::startBus(const QString& connectionName) {
    QProcess* daemon = launch(QStringLiteral("dbus-daemon"),
                              {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address")},
                              QProcessEnvironment::systemEnvironment());
    const QString address = daemon ? readFirstLine(*daemon) : QString();
    // Only buses that printed an address are recorded; otherwise the returned connection, never
    // connected, is invalid.
    if (address.isEmpty()) return QDBusConnection(connectionName);
    m_buses.emplace_back(connectionName, address);
    return QDBusConnection::connectToBus(address, connectionName);
}

QString PrivateServices::addressOf(const QDBusConnection& bus) const {
    for (const auto& [name, address] : m_buses) {
        // Matched by connection name, so two buses started under one name resolve to the first.
        if (name == bus.name()) return address;
    }
    return {};
}

bool PrivateServices::startMock(const QDBusConnection& bus, const QStringList& arguments,
                                const QString& serviceName) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The mock goes on whichever bus its template names; both point at the private one.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), addressOf(bus));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), addressOf(bus));
    QProcess* mock = launch(
        debianPython(), QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments,
        environment);
    if (!mock) return false;
    // True once the mock is running and its service is registered on the bus. False when that does
    // not happen within the timeout.
    return QTest::qWaitFor(
        [&] {
            return mock->state() == QProcess::Running &&
                   bus.interface()->isServiceRegistered(serviceName).value();
        },
        kStartTimeoutMs);
}

bool PrivateServices::runOnDisplay(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // True only for a normal exit with code 0 within the timeout.
    return process.waitForFinished(kStartTimeoutMs) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool callMock(const QDBusConnection& bus, const QString& service, const QString& path,
              const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    QDBusConnection connection = bus;
    const QDBusMessage reply = connection.call(call, QDBus::Block, kStartTimeoutMs);
    // An error reply, including a timed-out call, is not a ReplyMessage and gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace quorvel::testing
