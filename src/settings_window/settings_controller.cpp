#include "settings_window/settings_controller.h"

#include "host/logging.h"

namespace quorvel::settings_window {

namespace {
const QString kMain = QStringLiteral("main");

void logSaveFailure(const QString& reason) {
    qCCritical(lcSettings).noquote() << "failed to save preferences" << reason;
}
}  // namespace

SettingsController::SettingsController(host::BridgeClient bridge, host::EventBus* bus,
                                       const host::Clock& clock, host::Scheduler& scheduler,
                                       QObject* parent)
    : QObject(parent),
      m_store(std::make_shared<session::StateStore>(bridge, clock)),
      m_bus(bus),
      m_scheduler(scheduler) {}

SettingsController::~SettingsController() {
    *m_alive = false;
    cancelAutoHide();
}

void SettingsController::start(std::function<void(bool)> done) {
    m_store->load([this, alive = m_alive, done](host::Result<session::LoadedState> loaded) {
        if (!*alive) return;
        if (loaded) {
            m_loaded = true;
            m_path = loaded.value->filePath;
            m_document = loaded.value->document;
            emit preferencesChanged();
            emit bypassAttemptsChanged();
        } else {
            qCWarning(lcSettings).noquote() << "failed to load the state document:" << loaded.error;
        }
        if (done) done(m_loaded);
    });
}

const model::Preferences& SettingsController::preferences() const {
    return m_document ? m_document->preferences : model::DEFAULT_PREFERENCES;
}

std::int64_t SettingsController::bypassAttempts() const {
    return m_document ? std::max<std::int64_t>(0, m_document->session.strictModeBlockedBypassAttempts)
                      : 0;
}

model::Preferences SettingsController::apply(const model::Json& change) {
    const model::Preferences merged = model::mergePreferences(preferences(), change);
    emit themeApplied(model::isDarkTheme(merged.appTheme));
    save(merged, /*withStatus=*/true);
    return merged;
}

void SettingsController::saveSilently(const model::Preferences& preferences) {
    save(preferences, /*withStatus=*/false);
}

void SettingsController::save(const model::Preferences& preferences, bool withStatus) {
    const std::uint64_t sequence = ++m_saveSequence;
    if (withStatus) setStatus(QStringLiteral("Saving..."));
    if (!m_loaded) {
        saveFailed(QStringLiteral("the state document's place is unknown"), sequence, withStatus);
        return;
    }
    // The write and the event to the main window need only the store, the path and the bus,
    // so they go on when this window is closed meanwhile; the window hears of the outcome only
    // while it is there.
    const auto failed = [this, alive = m_alive, sequence, withStatus](const QString& reason) {
        if (*alive) {
            saveFailed(reason, sequence, withStatus);
        } else {
            logSaveFailure(reason);
        }
    };
    m_store->load([this, alive = m_alive, store = m_store, path = m_path, bus = m_bus, preferences,
                   sequence, withStatus, failed](host::Result<session::LoadedState> loaded) {
        if (!loaded) {
            failed(loaded.error);
            return;
        }
        // Only the preferences change: the session and statistics the main window wrote in the
        // meantime are kept.
        model::StateDocument document = loaded.value->document;
        document.preferences = preferences;
        store->save(
            path, document,
            [this, alive, store, bus, document, sequence, withStatus, failed](host::Status saved) {
                if (!saved) {
                    failed(saved.error);
                    return;
                }
                if (*alive) {
                    m_document = document;
                    emit preferencesChanged();
                    emit bypassAttemptsChanged();
                }
                const host::Status sent =
                    bus ? bus->emitTo(kMain, QStringLiteral("preferences-updated"),
                                      model::toJson(document.preferences))
                        : host::Status::success();
                if (!sent) {
                    failed(sent.error);
                    return;
                }
                if (*alive && withStatus && sequence == m_saveSequence) {
                    setStatus(QStringLiteral("Saved"), SettingsStatus::Tone::Success,
                              kSavedStatusMs);
                }
            });
    });
}

void SettingsController::saveFailed(const QString& reason, std::uint64_t sequence,
                                    bool withStatus) {
    logSaveFailure(reason);
    if (withStatus && sequence == m_saveSequence) {
        setStatus(QStringLiteral("Failed to save"), SettingsStatus::Tone::Error);
    }
}

void SettingsController::resetBypassCounter() {
    const std::uint64_t sequence = ++m_saveSequence;
    setStatus(QStringLiteral("Resetting counter..."));
    const auto failed = [this, sequence](const QString& reason) {
        qCCritical(lcSettings).noquote() << "failed to reset bypass counter" << reason;
        if (sequence == m_saveSequence) {
            setStatus(QStringLiteral("Failed to reset counter"), SettingsStatus::Tone::Error);
        }
    };
    if (!m_loaded) {
        failed(QStringLiteral("the state document's place is unknown"));
        return;
    }
    m_store->load([this, alive = m_alive, sequence,
                   failed](host::Result<session::LoadedState> loaded) {
        if (!*alive) return;
        if (!loaded) {
            failed(loaded.error);
            return;
        }
        model::StateDocument document = loaded.value->document;
        document.session.strictModeBlockedBypassAttempts = 0;
        m_store->save(m_path, document,
                      [this, alive, document, sequence, failed](host::Status saved) {
                         if (!*alive) return;
                         if (!saved) {
                             failed(saved.error);
                             return;
                         }
                         m_document = document;
                         emit bypassAttemptsChanged();
                         if (m_bus) {
                             const host::Status sent = m_bus->emitTo(
                                 kMain, QStringLiteral("strict-mode-bypass-counter-reset"));
                             if (!sent) {
                                 failed(sent.error);
                                 return;
                             }
                         }
                         if (sequence == m_saveSequence) setStatus(QStringLiteral("Counter reset"));
                     });
    });
}

void SettingsController::replayQuickSetup() {
    setStatus(QStringLiteral("Opening quick setup in main window..."));
    const host::Status sent =
        m_bus ? m_bus->emitTo(kMain, QStringLiteral("premium-onboarding-requested"))
              : host::Status::failure(QStringLiteral("no event bus"));
    if (!sent) {
        qCCritical(lcSettings).noquote()
            << "failed to request premium onboarding replay" << sent.error;
        setStatus(QStringLiteral("Unable to open quick setup right now."),
                  SettingsStatus::Tone::Error);
    }
}

void SettingsController::previewReminderSound(const model::Json& payload) {
    if (!m_bus) return;
    if (const host::Status sent =
            m_bus->emitTo(kMain, QStringLiteral("preview-reminder-sound"), payload);
        !sent) {
        qCWarning(lcSettings).noquote() << "failed to send the sound preview" << sent.error;
    }
}

void SettingsController::setStatus(const QString& text, SettingsStatus::Tone tone,
                                   qint64 hideAfterMs) {
    cancelAutoHide();
    m_status = {text.trimmed(), tone};
    if (hideAfterMs > 0) {
        m_autoHide = m_scheduler.singleShot(hideAfterMs, [this]() {
            m_autoHide = 0;
            m_status = {};
            emit statusChanged();
        });
    }
    emit statusChanged();
}

void SettingsController::cancelAutoHide() {
    if (m_autoHide) m_scheduler.cancel(m_autoHide);
    m_autoHide = 0;
}

}  // namespace quorvel::settings_window
