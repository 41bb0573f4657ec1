#pragma once

#include "host/clock.h"
#include "host/event_bus.h"
#include "model/state_document.h"
#include "session/document_owner.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// The settings window's controller: applies every change through the process's document owner
// (merge, one save; the main window adopts it from the owner) and keeps the footer status line.
// It has no widgets; the page renders what it reports.
namespace quorvel::settings_window {

// The footer status line.
struct SettingsStatus {
    enum class Tone { Neutral, Success, Error };
    QString text;
    Tone tone = Tone::Neutral;
    bool operator==(const SettingsStatus&) const = default;
};

class SettingsController final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSavedStatusMs = 5000;

    SettingsController(session::DocumentOwner& document, host::EventBus* bus,
                       host::Scheduler& scheduler, QObject* parent = nullptr);
    ~SettingsController() override;

    // Takes the document from its owner (which reads it once per process); `done` receives false
    // when its path cannot be resolved (the window then keeps its defaults and every save fails).
    void start(std::function<void(bool loaded)> done = {});
    bool isLoaded() const { return m_loaded; }

    // The current preferences: those the document owner holds, else the defaults.
    const model::Preferences& preferences() const;
    std::int64_t bypassAttempts() const;
    const SettingsStatus& status() const { return m_status; }

    // Merges a change of preference values (JSON keys of the preferences) over the current
    // preferences and saves the result with status. Returns the merged preferences.
    model::Preferences apply(const model::Json& change);
    // Saves a whole preferences record without touching the status line.
    void saveSilently(const model::Preferences& preferences);
    // Zeroes the blocked bypass attempts in the document (the main window follows the owner).
    void resetBypassCounter();
    // Asks the main window to open the quick setup (it closes this window).
    void replayQuickSetup();
    // Asks the main window to play a reminder sound as the controls hold it.
    void previewReminderSound(const model::Json& payload);
    // Sets the status line; a positive `hideAfterMs` clears it after that long.
    void setStatus(const QString& text, SettingsStatus::Tone tone = SettingsStatus::Tone::Neutral,
                   qint64 hideAfterMs = 0);

signals:
    // The controls must show these preferences (after the load and after every save).
    void preferencesChanged();
    // The theme to show at once (on every apply, before its save).
    void themeApplied(bool dark);
    void bypassAttemptsChanged();
    void statusChanged();

private:
    // What to do once the owner has answered a save of preferences.
    session::DocumentOwner::Done afterSave(std::uint64_t sequence, bool withStatus);
    void saveFailed(const QString& reason, std::uint64_t sequence, bool withStatus);
    void cancelAutoHide();

    // Outlives this window: a save started as the window goes (the edit that closing it
    // commits) still reaches the file and the main window after the window is gone.
    session::DocumentOwner& m_document;
    host::EventBus* m_bus;
    host::Scheduler& m_scheduler;
    bool m_loaded = false;
    std::uint64_t m_saveSequence = 0;
    SettingsStatus m_status;
    host::TimerId m_autoHide = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quorvel::settings_window
