/*
 * Implements the settings controller. `start` asks the document owner to load and sets `m_loaded`
 * only when the load reports no error. Until then `preferences()` returns the defaults, and
 * `apply`, `saveSilently` and `resetBypassCounter` fail at once with a logged reason. Each action
 * that can touch the status line bumps `m_saveSequence`, and a reply changes the status only if no
 * later action has bumped it since. Replies capture the shared `m_alive` flag, which the
 * destructor clears, so replies arriving after the window is gone only log failures.
 */
#include "settings_window/settings_controller.h"

#include "host/logging.h"

namespace quorvel::settings_window {

namespace {
// The event-bus target that both the quick-setup request and the sound preview are sent to.
const QString kMain = QStringLiteral("main");

void logSaveFailure(const QString& reason) {
    qCCritical(lcSettings).noquote() << "failed to save preferences" << reason;
}
}  // namespace

SettingsController::SettingsController(session::DocumentOwner& document, host::EventBus* bus,
                                       host::Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_document(document), m_bus(bus), m_scheduler(scheduler) {}

// Clearing the shared flag turns every pending reply into a no-op for this object, except that
// save failures are still logged. The auto-hide timer is cancelled because its callback captures
// this without that flag.
SettingsController::~SettingsController() {
    *m_alive = false;
    cancelAutoHide();
}

void SettingsController::start(std::function<void(bool)> done) {
    // The flag is copied by value, so the check still works after this object is destroyed.
    m_document.load([this, alive = m_alive, done]() {
        if (!*alive) return;
        // An empty `loadError` is the only sign of success; on failure `m_loaded` stays false and
        // no signal is emitted, so the page keeps the defaults.
        if (m_document.loadError().isEmpty()) {
            m_loaded = true;
            emit preferencesChanged();
            emit bypassAttemptsChanged();
        } else {
            qCWarning(lcSettings).noquote()
                << "failed to load the state document:" << m_document.loadError();
        }
        if (done) done(m_loaded);
    });
}

const model::Preferences& SettingsController::preferences() const {
    return m_loaded ? m_document.preferences() : model::DEFAULT_PREFERENCES;
}

std::int64_t SettingsController::bypassAttempts() const {
    // A negative stored count is reported as 0.
    return m_loaded ? std::max<std::int64_t>(0, m_document.session().strictModeBlockedBypassAttempts)
                    : 0;
}

model::Preferences SettingsController::apply(const model::Json& change) {
    // Bumped first so any reply from an earlier action stops touching the status line. For
    // example, two quick applies get sequences 1 and 2; if reply 1 arrives while `m_saveSequence`
    // is 2, it leaves the status alone.
    const std::uint64_t sequence = ++m_saveSequence;
    setStatus(QStringLiteral("Saving..."));
    // While unloaded, the theme still follows the change but nothing is written, and the status
    // ends as "Failed to save".
    if (!m_loaded) {
        const model::Preferences merged = model::mergePreferences(preferences(), change);
        emit themeApplied(model::isDarkTheme(merged.appTheme));
        saveFailed(QStringLiteral("the state document's place is unknown"), sequence, true);
        return merged;
    }
    // The owner merges (and so normalises) once, holds the result, and saves it once.
    const model::Preferences merged =
        m_document.changePreferences(change, afterSave(sequence, /*withStatus=*/true));
    // The theme is announced once the save has been handed to the owner, without waiting for its
    // reply.
    emit themeApplied(model::isDarkTheme(merged.appTheme));
    return merged;
}

void SettingsController::saveSilently(const model::Preferences& preferences) {
    // A silent save also bumps the sequence, so it keeps an earlier `apply` from later showing
    // "Saved" or "Failed to save".
    const std::uint64_t sequence = ++m_saveSequence;
    if (!m_loaded) {
        saveFailed(QStringLiteral("the state document's place is unknown"), sequence, false);
        return;
    }
    m_document.replacePreferences(preferences, afterSave(sequence, /*withStatus=*/false));
}

session::DocumentOwner::Done SettingsController::afterSave(std::uint64_t sequence,
                                                           bool withStatus) {
    // The window hears of the outcome only while it is there.
    return [this, alive = m_alive, sequence, withStatus](host::Status saved) {
        // Once the window is gone, success is ignored and a failure is only logged.
        if (!*alive) {
            if (!saved) logSaveFailure(saved.error);
            return;
        }
        if (!saved) {
            saveFailed(saved.error, sequence, withStatus);
            return;
        }
        emit preferencesChanged();
        emit bypassAttemptsChanged();
        // "Saved" appears only for the latest action and hides itself after `kSavedStatusMs`.
        if (withStatus && sequence == m_saveSequence) {
            setStatus(QStringLiteral("Saved"), SettingsStatus::Tone::Success, kSavedStatusMs);
        }
    };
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
    // `failed` captures this without the alive flag; the reply below checks the flag before
    // calling it.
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
    m_document.update(
        [](model::StateDocument& document) { document.session.strictModeBlockedBypassAttempts = 0; },
        [this, alive = m_alive, sequence, failed](host::Status saved) {
            if (!*alive) return;
            if (!saved) {
                failed(saved.error);
                return;
            }
            emit bypassAttemptsChanged();
            // "Counter reset" has no auto-hide and stays until the next status.
            if (sequence == m_saveSequence) setStatus(QStringLiteral("Counter reset"));
        });
}

void SettingsController::replayQuickSetup() {
    setStatus(QStringLiteral("Opening quick setup in main window..."));
    // Without a bus the request is treated like a failed send: it is logged and the error status
    // replaces "Opening...". A successful send leaves "Opening..." showing.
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
    // Without a bus the preview is dropped with no log or status, unlike `replayQuickSetup`.
    if (!m_bus) return;
    if (const host::Status sent =
            m_bus->emitTo(kMain, QStringLiteral("preview-reminder-sound"), payload);
        !sent) {
        qCWarning(lcSettings).noquote() << "failed to send the sound preview" << sent.error;
    }
}

void SettingsController::setStatus(const QString& text, SettingsStatus::Tone tone,
                                   qint64 hideAfterMs) {
    // Only one auto-hide timer exists at a time, so an older timer can never clear a newer text.
    cancelAutoHide();
    m_status = {text.trimmed(), tone};
    if (hideAfterMs > 0) {
        m_autoHide = m_scheduler.singleShot(hideAfterMs, [this]() {
            // Zeroed so a later `cancelAutoHide` does not cancel an id that has already fired.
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
