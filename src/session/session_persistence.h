#pragma once

#include "host/clock.h"
#include "model/state_document.h"
#include "session/document_owner.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace quorvel::session {

// What of the running session goes into the state document.
struct SessionFacts {
    const model::Preferences* preferences = nullptr;
    const model::StatsRecord* stats = nullptr;
    bool inBreak = false;
    std::int64_t stateStartedAtEpochMs = 0;
    // An orderly quit has begun: a break running now is not a force-quit.
    bool closeAllowed = false;
    std::int64_t bypassAttempts = 0;
    bool premiumOnboardingCompleted = true;
};

// The session engine's persistence: builds the snapshot of the running session, hands it to the
// document owner at every save point and every ten seconds, and keeps the reason of a failing
// save for the warning line.
class SessionPersistence {
public:
    static constexpr qint64 kAutosaveMs = 10000;

    struct Hooks {
        // The session as it stands.
        std::function<SessionFacts()> facts;
        // The save-failure text changed (the warning line must be redrawn).
        std::function<void()> failureChanged;
        // One of this session's own saves has been answered.
        std::function<void(bool ok)> saved;
    };

    SessionPersistence(DocumentOwner& document, const host::Clock& clock,
                       host::Scheduler& scheduler, Hooks hooks);
    ~SessionPersistence();
    SessionPersistence(const SessionPersistence&) = delete;
    SessionPersistence& operator=(const SessionPersistence&) = delete;

    // The snapshot of `facts` at `now`.
    static model::StateDocument snapshot(const SessionFacts& facts, model::EpochMs now);
    // The document as it would be saved now.
    model::StateDocument snapshot() const;

    // Reads the document once (through the owner) and calls `done` when it is in.
    void load(std::function<void()> done);
    // Starts the ten-second save.
    void startAutosave();

    // A save point: always writes (nothing when the document has no place).
    void save();
    // The ten-second save: writes only what changed.
    void autosave();
    // The save when the process is ended from outside; `done` runs once it has been answered
    // (at once when there is nothing to write to).
    void saveForExit(std::function<void()> done);

    // The reason the last write failed; empty once a write has succeeded.
    const QString& saveFailure() const { return m_saveFailure; }
    // The text for the warning line: the prefix and the reason, or empty.
    QString saveFailureText() const;

    DocumentOwner& document() { return m_document; }
    const DocumentOwner& document() const { return m_document; }

    static constexpr const char* kSaveFailedPrefix = "Quorvel can't save your progress: ";

private:
    void noteWrite(bool ok, const QString& error);

    DocumentOwner& m_document;
    const host::Clock& m_clock;
    host::Scheduler& m_scheduler;
    Hooks m_hooks;
    QString m_saveFailure;
    host::TimerId m_autosaveTimer = 0;
    QMetaObject::Connection m_written;
};

}  // namespace quorvel::session
