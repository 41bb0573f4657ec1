#pragma once

// A settings window's surroundings: a temporary data folder with the real bridge and file
// store, the document owner of the run, a virtual clock, a fake window system with the main and
// settings windows, and a recorder of the events the main window receives.

#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/host_commands.h"
#include "model/serializer.h"
#include "model/state_document.h"
#include "session/document_owner.h"
#include "support/fake_window_system.h"
#include "support/state_file.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"
#include "support/window_host.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel::testing {

struct MainEvent {
    QString name;
    model::Json payload;
};

class SettingsTest : public WindowHostTest {
protected:
    SettingsTest() : WindowHostTest(QStringLiteral("settings"), 1'766'048'400'000) {}

    QObject listenerContext;
    std::vector<MainEvent> mainEvents;
    // The holder of the document in this run, and how many of its writes succeeded.
    std::unique_ptr<session::DocumentOwner> document;
    int documentWrites = 0;

    // A new run's document owner (it reads the file when first asked). Whatever used the
    // previous one must be gone.
    session::DocumentOwner& newDocument() {
        document = std::make_unique<session::DocumentOwner>(
            host::BridgeClient(&bridge, QStringLiteral("main")), clock);
        documentWrites = 0;
        QObject::connect(document.get(), &session::DocumentOwner::written,
                         [this](bool ok, const QString&) { documentWrites += ok ? 1 : 0; });
        return *document;
    }

    void SetUp() override {
        for (const char* name :
             {"preview-reminder-sound", "premium-onboarding-requested"}) {
            const QString event = QString::fromLatin1(name);
            bus.listen(QStringLiteral("main"), event, &listenerContext,
                       [this, event](const model::Json& payload) {
                           mainEvents.push_back({event, payload});
                       });
        }
    }

    host::BridgeClient client() { return host::BridgeClient(&bridge, QStringLiteral("settings")); }

    void writeState(const std::string& text) { writeStateFile(env.statePath(), text); }

    model::Json readState() {
        settle();
        return readStateFile(env.statePath());
    }

    // Runs queued events until every bridge request has been answered; no real time passes.
    void settle() { settleBridge(bridge); }

    int eventCount(const char* name) const {
        return static_cast<int>(
            std::count_if(mainEvents.begin(), mainEvents.end(),
                          [name](const MainEvent& e) { return e.name == QLatin1String(name); }));
    }
};

}  // namespace quorvel::testing
