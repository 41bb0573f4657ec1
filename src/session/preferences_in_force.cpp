#include "session/preferences_in_force.h"

namespace quorvel::session {

PreferencesInForce::PreferencesInForce(DocumentOwner& document, QObject* parent)
    : QObject(parent), m_document(document) {
    connect(&m_document, &DocumentOwner::preferencesChanged, this,
            &PreferencesInForce::onOwnerPreferences);
    connect(&m_document, &DocumentOwner::sessionChanged, this, [this]() {
        if (m_following && m_document.session().strictModeBlockedBypassAttempts == 0) {
            emit bypassCounterZeroed();
        }
    });
}

void PreferencesInForce::set(model::Preferences preferences) {
    m_current = std::move(preferences);
    m_shown = m_current;
    m_shown.breakReminderCustomSoundDataUrl.clear();
    m_shown.breakReminderCustomSoundDataUrl.shrink_to_fit();
}

void PreferencesInForce::replace(const Json& payload) {
    m_document.replacePreferences(model::normalizePreferences(payload, model::Preferences{}));
}

void PreferencesInForce::zeroBypassCounter() {
    m_document.update(
        [](model::StateDocument& document) { document.session.strictModeBlockedBypassAttempts = 0; });
}

// The owner holds the engine's own snapshot after each save point, so its preferences mostly
// equal the session's; only a change made elsewhere is adopted. The owner has saved it: nothing
// is saved again.
void PreferencesInForce::onOwnerPreferences() {
    if (!m_following || m_document.preferences() == m_current) return;
    set(m_document.preferences());
    emit adopted();
}

}  // namespace quorvel::session
