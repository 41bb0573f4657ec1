#pragma once

#include "presence/presence_source.h"

namespace quorvel::testing {

// A presence source the test speaks for: emit its signals to report input, lock and sleep.
class FakePresenceSource final : public presence::PresenceSource {
public:
    presence::Capabilities provides() const override {
        return {.idle = true, .lock = true, .sleep = true};
    }
    QString name() const override { return QStringLiteral("fake"); }
    void setIdleThreshold(qint64 ms) override { thresholdMs = ms; }
    void refresh() override { ++refreshes; }

    qint64 thresholdMs = 0;
    int refreshes = 0;
};

}  // namespace quorvel::testing
