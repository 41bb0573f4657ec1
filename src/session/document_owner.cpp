/*
 * Keeps the process's one copy of the state document and funnels every change through `hold` and
 * then `write`. `hold` compares the incoming document with the held one part by part and emits a
 * signal for each part that differs. `write` stamps the save instant and hands the document to the
 * StateStore. `load` reads the file once and queues any caller that arrives while the read is
 * under way. The change methods refuse with a failure until loading has finished, and start from
 * the engine's live snapshot when one has been set.
 */
#include "session/document_owner.h"

#include "host/logging.h"

namespace quorvel::session {

namespace {
const QString kPlaceUnknown = QStringLiteral("the state document's place is unknown");
}  // namespace

DocumentOwner::DocumentOwner(host::BridgeClient bridge, const host::Clock& clock, QObject* parent)
    : QObject(parent),
      m_store(bridge, clock, this),
      m_clock(clock),
      m_document(model::createDefaultStateDocument(clock.nowMs())) {}

void DocumentOwner::load(std::function<void()> done) {
    // Once loaded, a call runs its callback at once and never reads again.
    if (m_loaded) {
        if (done) done();
        return;
    }
    if (done) m_waiting.push_back(std::move(done));
    if (m_loading) return;
    m_loading = true;
    // A failed read still counts as loaded: the error is kept and defaults are held as on a first
    // run. `m_filePath` is set only on success, so later writes fail with kPlaceUnknown instead of
    // writing anywhere.
    m_store.load([this](host::Result<LoadedState> result) {
        m_loading = false;
        m_loaded = true;
        if (result) {
            m_filePath = result.value->filePath;
            m_firstRun = result.value->firstRun;
            m_document = std::move(result.value->document);
        } else {
            m_loadError = result.error;
            m_firstRun = true;
            m_document = model::createDefaultStateDocument(m_clock.nowMs());
        }
        emit loaded();
        // Moving the queue out before walking it lets a callback call `load` again (which then
        // answers at once) without touching the list being walked.
        const auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const auto& callback : waiting) callback();
    });
}

void DocumentOwner::setLiveDocument(std::function<model::StateDocument()> snapshot) {
    m_live = std::move(snapshot);
}

model::Preferences DocumentOwner::changePreferences(const model::Json& change, Done done) {
    // The merge normalises the result; nothing else needs to.
    model::Preferences merged = model::mergePreferences(preferences(), change);
    // Before loading, the merge starts from the defaults held since construction; those merged
    // values are returned but nothing is held or saved.
    if (!m_loaded) {
        if (done) done(host::Status::failure(kPlaceUnknown));
        return merged;
    }
    model::StateDocument document = m_live ? m_live() : m_document;
    document.preferences = merged;
    hold(std::move(document));
    write(std::move(done));
    return merged;
}

void DocumentOwner::replacePreferences(const model::Preferences& preferences, Done done) {
    if (!m_loaded) {
        if (done) done(host::Status::failure(kPlaceUnknown));
        return;
    }
    model::StateDocument document = m_live ? m_live() : m_document;
    document.preferences = model::normalizePreferences(preferences, model::DEFAULT_PREFERENCES);
    hold(std::move(document));
    write(std::move(done));
}

void DocumentOwner::update(const std::function<void(model::StateDocument&)>& change, Done done) {
    if (!m_loaded) {
        if (done) done(host::Status::failure(kPlaceUnknown));
        return;
    }
    model::StateDocument document = m_live ? m_live() : m_document;
    // The change works on a copy that is normalised before it replaces the held one; a change that
    // alters nothing still leads to a write.
    change(document);
    hold(model::normalizeStateDocument(std::move(document), m_clock.nowMs()));
    write(std::move(done));
}

void DocumentOwner::save(const model::StateDocument& document, Done done) {
    hold(document);
    write(std::move(done));
}

void DocumentOwner::saveIfChanged(const model::StateDocument& document,
                                  std::function<void(host::Status, bool)> done) {
    hold(document);
    // The document is held even without a place, so the windows see it; the callback then gets
    // `written` false.
    if (m_filePath.isEmpty()) {
        if (done) done(host::Status::failure(kPlaceUnknown), false);
        return;
    }
    // The store stamps a write with this instant.
    const double instant = static_cast<double>(m_clock.nowMs());
    m_store.saveIfChanged(
        m_filePath, m_document,
        [this, instant, done = std::move(done)](host::Status status, bool written) {
            // Only a write the store reports advances the held save instant and emits `written`;
            // an unchanged document produces neither.
            if (written) {
                m_document.session.lastSavedAtEpochMs = instant;
                emit this->written(status.ok, status.error);
            }
            if (done) done(status, written);
        });
}

void DocumentOwner::hold(model::StateDocument document) {
    const bool preferencesDiffer = document.preferences != m_document.preferences;
    const bool statsDiffer = document.stats != m_document.stats;
    // The save instant is stamped by the write; it alone is no change of the session.
    document.session.lastSavedAtEpochMs = m_document.session.lastSavedAtEpochMs;
    const bool sessionDiffers = document.session != m_document.session;
    // The signals follow the replacement, so a slot reading `document()` already sees the new
    // values; one hold can emit up to three of them.
    m_document = std::move(document);
    if (preferencesDiffer) emit preferencesChanged();
    if (statsDiffer) emit statsChanged();
    if (sessionDiffers) emit sessionChanged();
}

// Without a place (it could not be resolved at start-up) the change is held but not written.
void DocumentOwner::write(Done done) {
    if (m_filePath.isEmpty()) {
        if (done) done(host::Status::failure(kPlaceUnknown));
        return;
    }
    // The held document is stamped before the store call, and `written` is emitted for every
    // answer, whether it succeeded or failed.
    m_document.session.lastSavedAtEpochMs = static_cast<double>(m_clock.nowMs());
    m_store.save(m_filePath, m_document, [this, done = std::move(done)](host::Status status) {
        emit written(status.ok, status.error);
        if (done) done(status);
    });
}

}  // namespace quorvel::session
