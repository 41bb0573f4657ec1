#include "session/session_persistence.h"

#include "host/logging.h"

namespace quorvel::session {

SessionPersistence::SessionPersistence(DocumentOwner& document, const host::Clock& clock,
                                       host::Scheduler& scheduler, Hooks hooks)
    : m_document(document), m_clock(clock), m_scheduler(scheduler), m_hooks(std::move(hooks)) {
    // Every write of the document tells whether saving works, whoever asked for it.
    m_written = QObject::connect(&m_document, &DocumentOwner::written,
                                 [this](bool ok, const QString& error) { noteWrite(ok, error); });
    m_document.setLiveDocument([this]() { return snapshot(); });
}

SessionPersistence::~SessionPersistence() {
    QObject::disconnect(m_written);
    m_document.setLiveDocument({});
    m_scheduler.cancel(m_autosaveTimer);
}

model::StateDocument SessionPersistence::snapshot(const SessionFacts& facts, model::EpochMs now) {
    model::StateDocument document;
    if (facts.preferences) document.preferences = *facts.preferences;
    document.session.lastKnownState =
        std::string(facts.inBreak ? model::kSessionStateBreak : model::kSessionStateSitting);
    document.session.stateStartedAtEpochMs = static_cast<double>(facts.stateStartedAtEpochMs);
    document.session.lastSavedAtEpochMs = static_cast<double>(now);
    document.session.wasForceQuitDuringBreak = !facts.closeAllowed && facts.inBreak;
    document.session.strictModeBlockedBypassAttempts = facts.bypassAttempts;
    document.session.premiumOnboardingCompleted = facts.premiumOnboardingCompleted;
    if (facts.stats) document.stats = *facts.stats;
    return document;
}

model::StateDocument SessionPersistence::snapshot() const {
    return snapshot(m_hooks.facts(), m_clock.nowMs());
}

void SessionPersistence::load(std::function<void()> done) {
    m_document.load(std::move(done));
}

void SessionPersistence::startAutosave() {
    m_scheduler.cancel(m_autosaveTimer);
    m_autosaveTimer = m_scheduler.repeating(kAutosaveMs, [this]() { autosave(); });
}

void SessionPersistence::save() {
    if (m_document.filePath().isEmpty()) {
        // Nothing can be written; the other windows still see the session as it is.
        m_document.save(snapshot());
        return;
    }
    m_document.save(snapshot(), [this](host::Status status) {
        if (m_hooks.saved) m_hooks.saved(status.ok);
    });
}

void SessionPersistence::autosave() {
    // Most autosaves find the document as it was written last (a sitting hour changes nothing
    // in it but the save instant); those write nothing, sparing the disk a flush every ten
    // seconds. Every other save point always writes.
    if (m_document.filePath().isEmpty()) return;
    m_document.saveIfChanged(snapshot(), [this](host::Status status, bool written) {
        if (written && m_hooks.saved) m_hooks.saved(status.ok);
    });
}

void SessionPersistence::saveForExit(std::function<void()> done) {
    if (m_document.filePath().isEmpty()) {
        if (done) done();
        return;
    }
    m_document.save(snapshot(), [done = std::move(done)](host::Status) {
        if (done) done();
    });
}

QString SessionPersistence::saveFailureText() const {
    if (m_saveFailure.isEmpty()) return {};
    return QString::fromLatin1(kSaveFailedPrefix) + m_saveFailure;
}

void SessionPersistence::noteWrite(bool ok, const QString& error) {
    if (!ok) qCCritical(lcPersistence).noquote() << "save failed" << error;
    // A failing save must not go unnoticed for a whole day: the warning line says so until a
    // save succeeds again.
    const QString failure =
        ok ? QString() : (error.isEmpty() ? QStringLiteral("unknown error") : error);
    if (failure == m_saveFailure) return;
    m_saveFailure = failure;
    if (m_hooks.failureChanged) m_hooks.failureChanged();
}

}  // namespace quorvel::session
