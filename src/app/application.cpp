#include "app/application.h"

#include "app/command_line.h"
#include "app/font_warmup.h"
#include "app/remote_client.h"

#include "host/app_identity.h"
#include "host/environment_default.h"
#include "host/fatal_signals.h"
#include "host/host_commands.h"
#include "host/logging.h"
#include "host/window_definitions.h"
#include "info_window/info_page.h"
#include "main_window/break_overlay_page.h"
#include "main_window/break_voice_row_view.h"
#include "main_window/main_window.h"
#include "main_window/main_window_logging.h"
#include "main_window/onboarding_wizard.h"
#include "session/session_logging.h"
#include "settings_window/settings_page.h"
#include "stats_window/stats_page.h"
#include "ui_common/symbol_font.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>

namespace quorvel::app {

namespace {
const QString kMain = QString::fromLatin1(host::kMainWindowLabel);
}

Application::Application()
    : m_windows(std::make_unique<host::QtWindowSystem>()),
      m_bridge(std::make_unique<host::CommandBridge>()),
      m_bus(std::make_unique<host::EventBus>(m_windows.get())),
      m_tones(m_scheduler) {
    host::registerHostCommands(*m_bridge, host::ExitControl::forRunningApplication());
    m_options.load();
    m_offlineVoice = std::make_unique<host::OfflineVoiceEngine>(m_scheduler);
    m_offlineVoice->registerCommands(*m_bridge);
    m_document = std::make_unique<session::DocumentOwner>(host::BridgeClient(m_bridge.get(), kMain),
                                                          m_clock);
    m_windowManager =
        std::make_unique<main_window::WindowManager>(*m_windows, m_scheduler, m_clock, m_bus.get());
    registerPages();
}

Application::~Application() {
    // Teardown runs from the heart outwards: the engine first (its ports point into the window
    // manager, the main window and the routine player), then what it drove, then the windows
    // (which hold the scheduler's timers and listen on the bus), then the bus; the scheduler,
    // bridge and clock go last with the members.
    if (m_mainWindow) m_mainWindow->removeEventFilter(this);
    m_desktop.reset();
    m_watch.reset();
    m_engine.reset();
    m_routinePort.reset();
    m_routines.reset();
    m_routineFeedback.reset();
    m_routineSession.reset();
    m_breakVoice.reset();
    m_voiceGuide.reset();
    m_voiceClips.reset();
    m_tray.reset();
    m_windowManager.reset();
    m_windows.reset();
    m_document.reset();
    // The settings window speaks through the shared speech service until it is gone.
    m_speech.reset();
    m_bus.reset();
}

void Application::registerPages() {
    m_windows->registerPage(QStringLiteral("index.html"), [this](const host::WindowSpec&) {
        m_mainWindow = new main_window::MainWindow(m_scheduler, m_clock, mainWindowActions());
        return m_mainWindow;
    });
    m_windows->registerPage(QStringLiteral("break-overlay.html"),
                            [this](const host::WindowSpec&) {
                                return new main_window::BreakOverlayPage(*m_document);
                            });
    m_windows->registerPage(QStringLiteral("settings.html"), [this](const host::WindowSpec& def) {
        return new settings_window::SettingsPage(
            {.windows = *m_windows,
             .bridge = host::BridgeClient(m_bridge.get(), def.label),
             .document = *m_document,
             .bus = m_bus.get(),
             .clock = m_clock,
             .scheduler = m_scheduler,
             .http = &m_http,
             .newsletterBaseUrl = QStringLiteral(QUORVEL_NEWSLETTER_BASE_URL_STRING),
             .opener = &m_urlOpener,
             .vendorBaseUrl = QStringLiteral(QUORVEL_VENDOR_BASE_URL_STRING),
             .runningVersion = QStringLiteral(QUORVEL_VERSION_STRING),
             .speech = m_speech.get(),
             .options = &m_options,
             .awayStatus = m_watch ? m_watch->awayStatus() : QString(),
             .focus = m_watch ? m_watch->focusSignals() : settings_window::FocusSignals{},
             .makeClipPlayer = [this]() -> std::unique_ptr<guidance::ClipPlayer> {
                 return std::make_unique<guidance::QtClipPlayer>(m_scheduler);
             }},
            def);
    });
    m_windows->registerPage(QStringLiteral("stats.html"), [this](const host::WindowSpec& def) {
        return new stats_window::StatsPage({.windows = *m_windows,
                                            .bridge = host::BridgeClient(m_bridge.get(), def.label),
                                            .document = *m_document,
                                            .bus = m_bus.get(),
                                            .clock = m_clock},
                                           def);
    });
    m_windows->registerPage(QStringLiteral("legal.html"), [this](const host::WindowSpec& def) {
        return new info_window::InfoPage(
            {.windows = *m_windows,
             .bridge = host::BridgeClient(m_bridge.get(), def.label),
             .document = *m_document,
             .bus = m_bus.get(),
             .clock = m_clock,
             .opener = &m_urlOpener,
             .vendorBaseUrl = QStringLiteral(QUORVEL_VENDOR_BASE_URL_STRING)},
            def);
    });
}

main_window::MainWindowActions Application::mainWindowActions() {
    main_window::MainWindowActions actions;
    // The engine is created right after the main window; until then the controls do nothing.
    actions.startDay = [this]() {
        if (m_engine) m_engine->startDay();
    };
    actions.startBreakNow = [this]() {
        if (m_engine && m_engine->isManualBreakAvailable()) m_engine->enterBreak();
    };
    actions.isManualBreakAvailable = [this]() {
        return m_engine && m_engine->isManualBreakAvailable();
    };
    actions.resumeWork = [this]() {
        if (m_engine) m_engine->resumeWork();
    };
    actions.requestQuit = [this](const QString& source) {
        if (m_engine) m_engine->requestQuit(source);
    };
    actions.openSettings = [this]() {
        if (m_engine && m_engine->strict().mayOpenSettings()) m_windowManager->openSettingsWindow();
    };
    actions.openStats = [this]() { m_windowManager->openStatsWindow(); };
    actions.openLegal = [this](const QString& section) {
        m_windowManager->openLegalWindow(section);
    };
    actions.enterCompactMode = [this]() { m_windowManager->enterCompactMode(); };
    actions.leaveCompactMode = [this]() { m_windowManager->leaveCompactMode(); };
    actions.startDrag = [this]() { m_windowManager->startDragging(); };
    actions.strictKey = [this](int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
        return m_engine && m_engine->strict().handleStrictKey(key, modifiers, autoRepeat);
    };
    actions.contextMenuRequest = [this]() {
        return m_engine && m_engine->strict().handleContextMenuRequest();
    };
    return actions;
}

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

bool Application::start(bool startedAtLogin) {
    const host::Status created = m_windows->createWindow(host::mainWindowSpec());
    if (!created || !m_mainWindow) {
        qCCritical(lcApp).noquote() << "failed to create the main window:" << created.error;
        return false;
    }

    m_engine = std::make_unique<session::SessionEngine>(
        m_clock, m_scheduler, host::BridgeClient(m_bridge.get(), kMain), *m_document, m_bus.get(),
        host::kRelaxedEnforcement);
    m_windowManager->setSession(main_window::SessionAccess::of(*m_engine));

    m_routineSession = std::make_unique<RoutineSessionAdapter>(*m_engine);
    startVoiceGuidance();
    m_routineFeedback = std::make_unique<RoutineFeedbackAdapter>(m_tones.synth());
    guidance::RoutinePlayer::Services routineServices;
    routineServices.scheduler = &m_scheduler;
    routineServices.clock = &m_clock;
    routineServices.session = m_routineSession.get();
    routineServices.feedback = m_routineFeedback.get();
    routineServices.links = &m_urlOpener;
    routineServices.relaxedEnforcement = host::kRelaxedEnforcement;
    m_routines = std::make_unique<guidance::RoutinePlayer>(std::move(routineServices));
    m_breakVoice = std::make_unique<main_window::BreakVoice>(*m_voiceGuide, *m_routines,
                                                             breakVoiceSession());
    m_routineFeedback->setVoice(m_breakVoice.get());
    // The card's widgets live on the break screen, and so do their views: made with it shortly
    // before each break, gone with it once the user sits again.
    m_mainWindow->setViewModelDecorator([this](main_window::MainViewModel& model) {
        main_window::decorateWithRoutineGate(*m_routines, model);
    });
    m_mainWindow->setBreakSections(
        [this](const main_window::BreakRoutineElements& elements, QWidget* owner) {
            auto* routineCard = new main_window::RoutineCardView(elements, *m_routines, owner);
            auto* voiceRow = new main_window::BreakVoiceRowView(elements, *m_breakVoice, owner);
            return [routineCard, voiceRow](const main_window::MainViewModel& model) {
                routineCard->render(model);
                voiceRow->render();
            };
        });

    auto* wizard = new main_window::OnboardingWizard(m_mainWindow, onboardingSession());

    session::SessionEngine::Ports ports;
    ports.view = m_mainWindow;
    m_routinePort = std::make_unique<RoutinePlayerAdapter>(*m_routines);
    ports.routines = m_routinePort.get();
    ports.voice = m_breakVoice.get();
    ports.onboarding = wizard;
    ports.windows = m_windowManager.get();
    ports.tones = &m_tones;
    ports.motivation = &m_motivation;
    m_watch = std::make_unique<DesktopWatch>(m_options, *m_engine, m_clock, m_scheduler);
    ports.away = m_watch->away();
    ports.busy = m_watch->busy();
    ports.endProcess = []() { host::endProcess(host::ExitControl::forRunningApplication()); };
    m_engine->setPorts(ports);
    m_engine->attachToBus(kMain);

    m_windows->setCloseRequestHandler(kMain, [this]() {
        // Closing the compact timer asks the quit question; the full window comes back first
        // so the question has room to be read, and a "No" returns to the compact timer.
        if (m_engine->isCompactMode() && !m_engine->isBreak() && !m_engine->isQuitting() &&
            !m_mainWindow->isQuitConfirmationOpen()) {
            m_windowManager->leaveCompactMode();
            m_compactBeforeQuitQuestion = true;
        }
        return m_engine->onCloseRequested();
    });
    connect(m_engine.get(), &session::SessionEngine::quitDeclined, this, [this]() {
        if (!m_compactBeforeQuitQuestion) return;
        m_compactBeforeQuitQuestion = false;
        if (!m_engine->isBreak()) m_windowManager->enterCompactMode();
    });
    connect(m_windows.get(), &host::WindowSystem::focusChanged, this,
            [this](const QString& label, bool focused) {
                if (label == kMain) m_engine->onMainWindowFocusChanged(focused);
            });
    connect(m_windows.get(), &host::WindowSystem::pageFocused, this, [this](const QString& label) {
        if (label == kMain) m_engine->onPageFocus();
    });
    m_mainWindow->installEventFilter(this);

    connect(&m_signals, &TerminationSignals::terminationRequested, this,
            [this](int) { endFromOutside("signal"); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        endFromOutside("desktop session ending");
    });

    startTray();
    m_engine->start();
    startDesktopIntegration(startedAtLogin);
    return true;
}

void Application::startDesktopIntegration(bool startedAtLogin) {
    DesktopIntegration::Hooks hooks;
    hooks.session.model = [this]() {
        // The countdowns as the wall clock has them now, not as the last tick left them: on a
        // busy machine a tick can come a second late.
        m_engine->syncClock(QStringLiteral("command-line"));
        return main_window::MainViewModel::fromEngine(*m_engine);
    };
    hooks.session.phaseStartedAtEpochMs = [this]() { return m_engine->stateStartedAtEpochMs(); };
    hooks.session.breakNowThresholdSeconds = [this]() {
        return model::manualBreakThresholdSeconds(m_engine->preferences());
    };
    hooks.session.startBreakNow = [this]() {
        if (m_engine->isManualBreakAvailable()) m_engine->enterBreak();
    };
    hooks.session.isStrictBreak = [this]() { return m_engine->isStrictBreak(); };
    hooks.session.quit = [this]() { quitFromOutsideTheWindow(QStringLiteral("command-line")); };
    hooks.trayShown = [this]() { return m_tray && m_tray->isShown(); };
    hooks.hideToTray = [this]() { m_windows->hide(kMain); };
    hooks.startDay = [this]() {
        if (!m_engine->hasStartedDay()) m_engine->startDay();
    };
    m_desktop = std::make_unique<DesktopIntegration>(m_instance.get(), m_options, m_clock,
                                                     m_scheduler, std::move(hooks));
    m_desktop->start(startedAtLogin);
}

void Application::startTray() {
    TrayIcon::Actions actions;
    actions.show = [this]() { bringMainWindowForward(); };
    actions.startBreakNow = [this]() {
        if (m_engine && m_engine->isManualBreakAvailable()) m_engine->enterBreak();
    };
    actions.openSettings = [this]() {
        if (m_engine && m_engine->strict().mayOpenSettings()) m_windowManager->openSettingsWindow();
    };
    actions.openStats = [this]() { m_windowManager->openStatsWindow(); };
    actions.quit = [this]() { quitFromOutsideTheWindow(QStringLiteral("tray-menu")); };
    m_tray = std::make_unique<TrayIcon>(std::move(actions));
    if (!m_tray->isShown()) return;
    // Follows the session's one-second redraw; no timer of its own.
    connect(m_engine.get(), &session::SessionEngine::stateChanged, this, [this]() {
        m_tray->update(main_window::presentTray(main_window::MainViewModel::fromEngine(*m_engine)));
    });
}

void Application::quitFromOutsideTheWindow(const QString& source) {
    if (!m_engine) return;
    if (m_engine->isCompactMode() && !m_engine->isBreak() && !m_engine->isQuitting() &&
        !m_mainWindow->isQuitConfirmationOpen()) {
        m_windowManager->leaveCompactMode();
        m_compactBeforeQuitQuestion = true;
    }
    bringMainWindowForward();
    m_engine->requestQuit(source);
}

void Application::startVoiceGuidance() {
    // The system voices (several megabytes of engine and voice data) load when voice guidance is
    // on or a voice is asked for, and go again when it is turned off.
    m_speech = std::make_unique<guidance::OnDemandSpeechService>(
        []() { return guidance::makeSystemSpeech(guidance::processSpeechModule()); },
        &guidance::systemSpeechEngineInstalled);
    const auto followVoiceGuidance = [this]() {
        const model::Preferences& preferences = m_document->preferences();
        m_speech->followVoiceGuidance(preferences.voiceGuidanceEnabled &&
                                      preferences.voiceGuidanceEngine == guidance::kSystemEngine);
    };
    if (m_document->isLoaded()) followVoiceGuidance();
    connect(m_document.get(), &session::DocumentOwner::loaded, this, followVoiceGuidance);
    connect(m_document.get(), &session::DocumentOwner::preferencesChanged, this,
            followVoiceGuidance);
    connect(m_windows.get(), &host::WindowSystem::windowClosed, this, [this](const QString& label) {
        if (label == QLatin1String("settings")) m_speech->releaseUnlessFollowing();
    });
    m_voiceClips = std::make_unique<guidance::QtClipPlayer>(m_scheduler);
    guidance::VoiceGuide::Services services;
    services.speech = m_speech.get();
    services.clips = m_voiceClips.get();
    services.synthesize = [client = host::BridgeClient(m_bridge.get(), kMain), this](
                              const QString& text, const QString& voicePack, int ratePercent,
                              std::function<void(host::BridgeReply)> done) {
        client.invoke(QStringLiteral("synthesize_offline_voice_guidance"),
                      {{"text", text.toStdString()},
                       {"voicePack", voicePack.toStdString()},
                       {"ratePercent", ratePercent}},
                      std::move(done), this);
    };
    m_voiceGuide = std::make_unique<guidance::VoiceGuide>(std::move(services));
}

main_window::OnboardingWizard::Session Application::onboardingSession() {
    main_window::OnboardingWizard::Session session;
    session.preferences = [this]() -> const model::Preferences& {
        return m_engine->preferences();
    };
    session.completed = [this]() { return m_engine->premiumOnboardingCompleted(); };
    session.voiceAvailable = [this](const std::string& engine) {
        return m_voiceGuide->isVoiceGuidanceSupported(engine);
    };
    session.finish = [this](std::optional<model::Preferences> chosen) {
        m_engine->finishOnboarding(std::move(chosen));
    };
    session.quitConfirmationOpen = [this]() { return m_mainWindow->isQuitConfirmationOpen(); };
    // The setup needs the full window; the compact timer is too small for it.
    session.beforeOpen = [this]() {
        if (m_engine->isCompactMode() && !m_engine->isBreak()) m_windowManager->leaveCompactMode();
    };
    return session;
}

main_window::BreakVoice::Session Application::breakVoiceSession() {
    main_window::BreakVoice::Session session;
    session.preferences = [this]() -> const model::Preferences& {
        return m_engine->preferences();
    };
    session.inBreak = [this]() { return m_engine->isBreak(); };
    session.quote = [this]() { return m_engine->motivationMessage(); };
    session.attribution = [this]() { return m_engine->motivationAttribution(); };
    session.requestRender = [this]() { m_engine->refreshView(); };
    return session;
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mainWindow && m_engine) {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            m_engine->onVisibilityChanged(event->type() == QEvent::Show);
        }
    }
    return QObject::eventFilter(watched, event);
}

void Application::endFromOutside(const char* why) {
    if (m_endingFromOutside || !m_engine) return;
    m_endingFromOutside = true;
    qCDebug(lcApp) << "ending:" << why;
    m_engine->saveOnExternalTermination([]() { QCoreApplication::exit(0); });
}

void Application::finishPendingWrites() {
    if (m_bridge->pendingRequests() == 0) return;
    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop ends once no request is left after the events the replies sent have been
    // delivered.
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [this, &loop]() {
        if (m_bridge->pendingRequests() == 0) loop.quit();
    });
    giveUp.start(kFinishWritesMs);
    check.start(10);
    loop.exec();
    if (m_bridge->pendingRequests() > 0) {
        qCWarning(lcApp) << "ending with" << m_bridge->pendingRequests() << "requests unanswered";
    }
}

void Application::bringMainWindowForward() {
    for (const auto& [operation, status] :
         {std::pair{QStringLiteral("unminimize"), m_windows->unminimize(kMain)},
          std::pair{QStringLiteral("show"), m_windows->show(kMain)},
          std::pair{QStringLiteral("setFocus"), m_windows->setFocus(kMain)}}) {
        if (!status) qCCritical(lcWindow).noquote() << operation << "failed" << status.error;
    }
}

int run(int argc, char** argv) {
    // Every end leaves a trace in the log: a fatal signal its backtrace, Qt's own fatal errors
    // (no display, for one) their message, a normal end its exit code.
    host::installFatalSignalReport();
    host::installLogHandler();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineOutcome command = parseCommandLine(arguments);
    if (!command.run) {
        std::fputs(command.output.toLocal8Bit().constData(), stdout);
        std::fputs(command.error.toLocal8Bit().constData(), stderr);
        return command.exitCode;
    }
    if (command.remote) {
        // Asking the running copy needs no display and never starts a copy of its own.
        QCoreApplication client(argc, argv);
        return runRemoteCommand(*command.remote, command.json,
                                host::SingleInstance(host::appDataFolder()).serverName(), stdout,
                                stderr);
    }
    const PlatformChoice platform =
        choosePlatform([](const char* name) { return qgetenv(name); });
    if (!platform.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform.platform);

    // On X11, Qt hands a window's pixels to the server in a shared memory segment, and before
    // painting again where the last frame went it waits for the server to be done reading it: a
    // round trip, and two threads woken, each second the countdown redraws its digits. Sent over
    // the connection, a changed digit is a few kilobytes and nothing waits for an answer. Qt
    // reads the variable once, when it connects; programs the app starts later never see it.
    host::EnvironmentDefault imagesOverConnection("QT_XCB_NO_MITSHM", "1");
    // The font caches are read on a thread of their own while the display connection is made.
    FontWarmup fonts;
    QApplication qtApp(argc, argv);
    fonts.wait();
    imagesOverConnection.restore();
    // Registering a font once texts have been measured makes Qt list the system's fonts again;
    // before, it costs next to nothing.
    ui::symbolFamily();
    host::applyAppIdentity();
    if (!platform.logLine.isEmpty()) qCInfo(lcApp).noquote() << platform.logLine;
    // The window icon follows right after the main window is up: reading its files is not worth
    // keeping the window waiting for.
    QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(applicationIcon()); });
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    // The main window may close only through the quit procedure; closing an auxiliary window
    // never ends the application.
    QApplication::setQuitOnLastWindowClosed(false);

    Application app;
    if (!app.claimInstance()) return 0;
    if (!app.start(command.autostart)) return 1;
    const int exitCode = QApplication::exec();
    app.finishPendingWrites();
    qCInfo(lcLifecycle) << "exiting with code" << exitCode;
    return exitCode;
}

}  // namespace quorvel::app
