/*
 * Tests the fatal-signal report. It checks the text formatFatalSignalLine produces and that it
 * stays inside the given buffer size. Two death tests check that a crash prints the report and
 * then still dies of its own signal, and that a qFatal message is logged before the resulting
 * abort is reported.
 */
#include "host/fatal_signals.h"
#include "host/logging.h"

#include <QtGlobal>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using quorvel::host::formatFatalSignalLine;
using quorvel::host::installFatalSignalReport;
using quorvel::host::installLogHandler;

namespace {

TEST(FatalSignalReport, TheFirstLineNamesTheSignalAndNeverOverrunsItsBuffer) {
    struct Case {
        int signalNumber;
        int size;
        std::string line;
    };
    // Signal 64 has no known name, so it shows as "(signal)". With size 20, the 19 characters of
    // "fatal: [app] termin" plus the terminator fill the buffer exactly. With size 1, only the
    // terminator fits.
    const Case cases[] = {
        {SIGSEGV, 96, "fatal: [app] terminated by signal 11 (SIGSEGV)\n"},
        {SIGABRT, 96, "fatal: [app] terminated by signal 6 (SIGABRT)\n"},
        {SIGBUS, 96, "fatal: [app] terminated by signal 7 (SIGBUS)\n"},
        {64, 96, "fatal: [app] terminated by signal 64 (signal)\n"},
        {SIGSEGV, 20, "fatal: [app] termin"},  // cut to the buffer, still terminated
        {SIGSEGV, 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[128];
        // Filling with 'x' makes any write at or past c.size visible.
        std::memset(buffer, 'x', sizeof buffer);
        const int length = formatFatalSignalLine(c.signalNumber, buffer, c.size);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.line) << c.signalNumber;
        EXPECT_EQ(buffer[length], '\0');
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    }
}

// The process that crashes still dies of its signal (a core dump stays possible), but not before
// it has said which signal and where.
TEST(FatalSignalReportDeathTest, ACrashWritesTheSignalAndABacktraceThenDiesOfIt) {
    // The threadsafe style starts a fresh child process for the death test instead of forking the
    // current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text after the signal line must mention the test binary's name, which is taken as a sign
    // that a backtrace was printed.
    EXPECT_EXIT(
        {
            installFatalSignalReport();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV),
        "fatal: \\[app\\] terminated by signal 11 \\(SIGSEGV\\)\n.*test_host");
}

TEST(FatalSignalReportDeathTest, QtFatalErrorsAreLoggedBeforeTheAbortIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The log handler must print the qFatal message before qFatal's abort triggers the signal
    // report.
    EXPECT_EXIT(
        {
            installFatalSignalReport();
            installLogHandler();
            qFatal("could not connect to display");
        },
        ::testing::KilledBySignal(SIGABRT),
        "fatal: could not connect to display\nfatal: \\[app\\] terminated by signal 6 \\(SIGABRT\\)");
}

}  // namespace
