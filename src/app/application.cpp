#include "app/application.h"

#include "app/main_page.h"
#include "host/app_identity.h"
#include "host/host_commands.h"
#include "host/logging.h"
#include "host/window_definitions.h"

#include <QApplication>
#include <QIcon>

namespace quorvel::app {

Application::Application()
    : m_windows(std::make_unique<host::QtWindowSystem>()),
      m_bridge(std::make_unique<host::CommandBridge>()),
      m_bus(std::make_unique<host::EventBus>(m_windows.get())) {
    host::registerHostCommands(*m_bridge, host::ExitControl::forRunningApplication());
    m_windows->registerPage(QStringLiteral("index.html"), [this](const host::WindowSpec& spec) {
        return new MainPage(host::BridgeClient(m_bridge.get(), spec.label), m_clock);
    });
}

Application::~Application() = default;

bool Application::claimInstance() {
    m_instance = std::make_unique<host::SingleInstance>(host::appDataFolder());
    if (m_instance->acquire() == host::SingleInstance::Role::Secondary) {
        if (!m_instance->notifyPrimary()) {
            qCWarning(lcApp) << "another copy is running but did not answer";
        }
        return false;
    }
    connect(m_instance.get(), &host::SingleInstance::activationRequested, this,
            &Application::bringMainWindowForward);
    return true;
}

bool Application::start() {
    const host::Status created = m_windows->createWindow(host::mainWindowSpec());
    if (!created) {
        qCCritical(lcApp).noquote() << "failed to create the main window:" << created.error;
        return false;
    }
    return true;
}

void Application::bringMainWindowForward() {
    const QString main = QString::fromLatin1(host::kMainWindowLabel);
    for (const auto& [operation, status] :
         {std::pair{QStringLiteral("unminimize"), m_windows->unminimize(main)},
          std::pair{QStringLiteral("show"), m_windows->show(main)},
          std::pair{QStringLiteral("setFocus"), m_windows->setFocus(main)}}) {
        if (!status) qCCritical(lcWindow).noquote() << operation << "failed" << status.error;
    }
}

int run(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    host::applyAppIdentity();
    host::installLogHandler();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.png")));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));

    Application app;
    if (!app.claimInstance()) return 0;
    if (!app.start()) return 1;
    return QApplication::exec();
}

}  // namespace quorvel::app
