#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "model/state_document.h"
#include "session/state_store.h"

#include <QWidget>

namespace quorvel::app {

// The main window's page. It owns the in-memory state document for the whole run.
class MainPage : public QWidget {
    Q_OBJECT
public:
    MainPage(host::BridgeClient bridge, const host::Clock& clock, QWidget* parent = nullptr);

    const model::StateDocument& document() const { return m_document; }
    bool isStateReady() const { return m_stateReady; }

signals:
    // The document was loaded, repaired and written back at start-up.
    void stateReady();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadStateAtStart();

    const host::Clock& m_clock;
    session::StateStore m_store;
    QString m_statePath;
    model::StateDocument m_document;
    bool m_stateReady = false;
};

}  // namespace quorvel::app
