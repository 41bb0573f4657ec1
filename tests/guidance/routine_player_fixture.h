#pragma once

// A routine player on a virtual clock with recording stand-ins, checked on the card it presents.

#include "guidance/routine_player.h"
#include "support/routine_fakes.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <memory>

namespace quorvel::testing {

using namespace quorvel::guidance;

class RoutinePlayerTest : public ::testing::Test {
protected:
    quorvel::testing::VirtualTime time{1'766'048'400'000};
    FakeSession session;
    RecordingFeedback feedback;
    RecordingOpener opener;
    std::unique_ptr<RoutinePlayer> player;
    // The section as the last redraw presented it.
    RoutineCardModel card;
    QStringList probed;
    int renders = 0;

    void SetUp() override {
        session.onRender = [this]() { render(); };
    }

    // A player over the compiled-in images unless told otherwise; every probe is recorded.
    void makePlayer(bool relaxed = true, ImageProbe probe = {},
                    QString root = QStringLiteral(":")) {
        RoutinePlayer::Services services =
            routineServices(time, session, feedback, opener, relaxed, root);
        ImageProbe inner = probe ? probe : imageProbeUnder(root);
        services.probeImage = [this, inner](const QString& path) {
            probed << path;
            return inner(path);
        };
        player = std::make_unique<RoutinePlayer>(std::move(services));
        render();
    }

    // What every redraw of the main window does with the player.
    void render() {
        ++renders;
        card = player->present(session.inBreak, session.prefs.strictMode);
    }

    // A step of the presented card.
    RoutineStepCard step(const char* id) {
        for (const RoutineStepCard& s : card.steps) {
            if (s.id == id) return s;
        }
        ADD_FAILURE() << "no step " << id << " on the card";
        return {};
    }
    // Flips the steps' check boxes, as a click does.
    void toggle(const std::vector<const char*>& ids) {
        for (const char* id : ids) player->setStepChecked(id, !step(id).checked);
    }
    // Lets a started gallery probe run to its end.
    void finishProbes() {
        for (int i = 0; i < 40; ++i) time.runDue();
    }
};

}  // namespace quorvel::testing
