/*
 * Installs one handler for a fixed set of fatal signals; the handler writes a formatted line and a
 * backtrace to standard error, then raises the signal again. The line is built by append and
 * appendNumber into a fixed stack buffer without allocating, and writeAll writes it with write(2)
 * in a loop. installFatalSignalReport acts once per process: it warms up backtrace, sets an
 * alternate signal stack, and registers the handler with one-shot flags.
 */
#include "host/fatal_signals.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace quorvel::host {

namespace {
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kMaxFrames = 64;
bool g_installed = false;

const char* signalName(int signalNumber) {
    switch (signalNumber) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGTRAP: return "SIGTRAP";
        case SIGSYS: return "SIGSYS";
    }
    return "signal";
}

// Appends `text` at `length`, never past `size - 1`; returns the new length.
int append(char* buffer, int size, int length, const char* text) {
    while (*text && length < size - 1) buffer[length++] = *text++;
    buffer[length] = '\0';
    return length;
}

int appendNumber(char* buffer, int size, int length, int number) {
    char digits[16];
    int count = 0;
    // Negating in unsigned arithmetic gives INT_MIN its magnitude without signed overflow; the
    // sign is written separately below.
    unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && count < 15);
    if (number < 0) length = append(buffer, size, length, "-");
    while (count > 0 && length < size - 1) buffer[length++] = digits[--count];
    buffer[length] = '\0';
    return length;
}

void writeAll(const char* text, int length) {
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, static_cast<size_t>(length));
        // A failed or zero-length write ends the output rather than retrying.
        if (written <= 0) return;
        text += written;
        length -= static_cast<int>(written);
    }
}

void onFatalSignal(int signalNumber) {
    char line[96];
    const int length = formatFatalSignalLine(signalNumber, line, sizeof line);
    writeAll(line, length);
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The handler was reset on entry (SA_RESETHAND): this delivers the default action.
    ::raise(signalNumber);
}
}  // namespace

int formatFatalSignalLine(int signalNumber, char* buffer, int size) {
    // With no room even for the terminator the buffer is left untouched and 0 is returned.
    if (size <= 0) return 0;
    buffer[0] = '\0';
    int length = append(buffer, size, 0, "fatal: [app] terminated by signal ");
    length = appendNumber(buffer, size, length, signalNumber);
    length = append(buffer, size, length, " (");
    length = append(buffer, size, length, signalName(signalNumber));
    return append(buffer, size, length, ")\n");
}

void installFatalSignalReport() {
    if (g_installed) return;
    g_installed = true;
    // backtrace() loads its unwinder on first use, which must not happen inside the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER leaves the signal unblocked while the handler runs, so the raise at its end
    // delivers the default action at once instead of after the handler returns.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    for (const int signalNumber : kFatalSignals) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace quorvel::host
