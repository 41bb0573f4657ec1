#pragma once

#include "host/json.h"
#include "model/preferences.h"
#include "session/document_owner.h"

#include <QObject>

namespace quorvel::session {

// The preferences the running session follows. The document owner holds what is saved; this is
// the session's own copy, taken at start-up and whenever a change made elsewhere (the settings
// window) reaches the owner, with a second copy for the redraw every second that leaves out the
// custom reminder sound itself (up to a few megabytes). Requests to change the preferences or to
// zero the bypass counter go to the owner, which saves once; the copy follows from its signals.
class PreferencesInForce final : public QObject {
    Q_OBJECT
public:
    explicit PreferencesInForce(DocumentOwner& document, QObject* parent = nullptr);

    const model::Preferences& current() const { return m_current; }
    const model::Preferences& shown() const { return m_shown; }
    // Takes `preferences` as the session's, without a signal (start-up, the setup wizard).
    void set(model::Preferences preferences);

    // From now on (the session has loaded) changes at the owner are adopted.
    void followOwner() { m_following = true; }

    // Requests from other windows: new preferences, normalised from `payload` over the
    // defaults; the blocked-bypass counter set to zero.
    void replace(const Json& payload);
    void zeroBypassCounter();

signals:
    // The owner's preferences differed from the session's; they are current now.
    void adopted();
    // The owner's blocked-bypass counter is zero.
    void bypassCounterZeroed();

private:
    void onOwnerPreferences();

    DocumentOwner& m_document;
    model::Preferences m_current;
    model::Preferences m_shown;
    bool m_following = false;
};

}  // namespace quorvel::session
