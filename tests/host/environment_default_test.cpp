/*
 * Tests EnvironmentDefault, which sets a variable only if it was unset and takes it away again on
 * restore() or at the end of its scope. current() reads the process's own view of the variable.
 * seenByChild() runs /usr/bin/env to see what a newly started child would inherit. Each case sets
 * the before state, holds the default, restores it, and compares all three views.
 */
#include "host/environment_default.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <optional>

using namespace quorvel::host;

namespace {

constexpr const char* kName = "QUORVEL_TEST_ENVIRONMENT_DEFAULT";

std::optional<QByteArray> current() {
    if (!qEnvironmentVariableIsSet(kName)) return std::nullopt;
    return qgetenv(kName);
}

// What a program started now finds in its environment.
std::optional<QByteArray> seenByChild() {
    QProcess env;
    env.start(QStringLiteral("/usr/bin/env"), {});
    EXPECT_TRUE(env.waitForFinished(30000));
    for (const QByteArray& line : env.readAllStandardOutput().split('\n')) {
        // The value is everything after "NAME=".
        if (line.startsWith(QByteArray(kName) + '=')) return line.mid(qstrlen(kName) + 1);
    }
    return std::nullopt;
}

TEST(EnvironmentDefault, HoldsItsValueOnlyUntilRestoredAndNeverOverAValueSetBefore) {
    struct Case {
        const char* name;
        std::optional<QByteArray> before;
        std::optional<QByteArray> during;
    };
    // A variable that is set but empty still counts as set, so the default must not replace it.
    const Case cases[] = {
        {"unset before: ours while held", std::nullopt, QByteArray("1")},
        {"set before: kept", QByteArray("0"), QByteArray("0")},
        {"set empty before: kept", QByteArray(""), QByteArray("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            qputenv(kName, *c.before);
        } else {
            qunsetenv(kName);
        }
        {
            EnvironmentDefault variable(kName, "1");
            EXPECT_EQ(variable.isApplied(), !c.before);
            EXPECT_EQ(current(), c.during);
            variable.restore();
            EXPECT_FALSE(variable.isApplied());
            EXPECT_EQ(current(), c.before);
            EXPECT_EQ(seenByChild(), c.before);
            // A second restore, and the one at the end of the scope, change nothing.
            variable.restore();
            EXPECT_EQ(current(), c.before);
        }
        EXPECT_EQ(current(), c.before);
    }
    // Leaves the variable unset for later tests.
    qunsetenv(kName);
}

TEST(EnvironmentDefault, IsTakenAwayAtTheEndOfItsScopeWhenNotRestored) {
    qunsetenv(kName);
    {
        EnvironmentDefault variable(kName, "yes");
        EXPECT_EQ(current(), QByteArray("yes"));
        EXPECT_EQ(seenByChild(), QByteArray("yes"));
    }
    EXPECT_EQ(current(), std::nullopt);
}

}  // namespace
