#pragma once

#include "app/desktop_integration.h"
#include "app/desktop_watch.h"
#include "app/engine_adapters.h"
#include "app/termination_signals.h"
#include "app/tray_icon.h"
#include "guidance/clip_player.h"
#include "guidance/on_demand_speech.h"
#include "guidance/speech_backend.h"
#include "guidance/voice_guide.h"
#include "host/app_options.h"
#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/http_client.h"
#include "host/links.h"
#include "host/offline_voice_engine.h"
#include "host/qt_window_system.h"
#include "host/single_instance.h"
#include "main_window/main_window.h"
#include "main_window/onboarding_wizard.h"
#include "main_window/window_manager.h"
#include "session/document_owner.h"
#include "session/session_engine.h"
#include "ui_common/focus_ring.h"
#include "ui_common/keyboard_activation.h"

#include <QObject>
#include <QPointer>
#include <memory>


namespace quorvel::app {

// Owns the host services, the session engine and its collaborators for the life of the process,
// and creates the main window.
class Application : public QObject {
    Q_OBJECT
public:
    Application();
    ~Application() override;

    // Takes the single-instance lock; false when another copy runs and was asked to come forward.
    bool claimInstance();
    // Creates the main window and starts the session engine (`startedAtLogin`: by the desktop's
    // autostart entry). False when the window could not be created.
    bool start(bool startedAtLogin = false);
    // Runs the event loop a little longer, after it has ended, until the document writes under
    // way have finished (a value the settings window committed as the application quit), for
    // at most kFinishWritesMs.
    void finishPendingWrites();
    static constexpr int kFinishWritesMs = 3000;

private:
    void bringMainWindowForward();
    void registerPages();
    main_window::MainWindowActions mainWindowActions();
    void endFromOutside(const char* why);
    void startVoiceGuidance();
    void startTray();
    // The command line's answers and the start at login (see DesktopIntegration).
    void startDesktopIntegration(bool startedAtLogin);
    // Asks the quit question in the full window (the compact timer is too small for it).
    void quitFromOutsideTheWindow(const QString& source);
    main_window::BreakVoice::Session breakVoiceSession();
    main_window::OnboardingWizard::Session onboardingSession();
    bool eventFilter(QObject* watched, QEvent* event) override;

    host::SystemClock m_clock;
    host::QtScheduler m_scheduler;
    std::unique_ptr<host::QtWindowSystem> m_windows;
    std::unique_ptr<host::CommandBridge> m_bridge;
    std::unique_ptr<host::OfflineVoiceEngine> m_offlineVoice;
    std::unique_ptr<host::EventBus> m_bus;
    std::unique_ptr<host::SingleInstance> m_instance;
    // The one holder of the state document: read once at start-up, the only writer.
    std::unique_ptr<session::DocumentOwner> m_document;
    host::DesktopUrlOpener m_urlOpener;
    host::LazyHttpClient m_http;
    ToneAdapter m_tones;
    guidance::MotivationPicker m_motivation;
    std::unique_ptr<main_window::WindowManager> m_windowManager;
    std::unique_ptr<session::SessionEngine> m_engine;
    // The options file beside the state document.
    host::AppOptions m_options;
    // Away and busy, as this desktop tells them.
    std::unique_ptr<DesktopWatch> m_watch;
    std::unique_ptr<guidance::OnDemandSpeechService> m_speech;
    std::unique_ptr<guidance::QtClipPlayer> m_voiceClips;
    std::unique_ptr<guidance::VoiceGuide> m_voiceGuide;
    std::unique_ptr<main_window::BreakVoice> m_breakVoice;
    std::unique_ptr<RoutineSessionAdapter> m_routineSession;
    std::unique_ptr<RoutineFeedbackAdapter> m_routineFeedback;
    std::unique_ptr<guidance::RoutinePlayer> m_routines;
    std::unique_ptr<RoutinePlayerAdapter> m_routinePort;
    // Owned by the window system, which deletes it on close and at teardown.
    QPointer<main_window::MainWindow> m_mainWindow;
    TerminationSignals m_signals;
    std::unique_ptr<TrayIcon> m_tray;
    ui::FocusRing m_focusRing;
    ui::KeyboardActivation m_keyboardActivation;
    std::unique_ptr<DesktopIntegration> m_desktop;
    bool m_endingFromOutside = false;
    // The quit question was asked from the compact timer, which was expanded for it.
    bool m_compactBeforeQuitQuestion = false;
};

// The whole process: returns the exit code.
int run(int argc, char** argv);

}  // namespace quorvel::app
