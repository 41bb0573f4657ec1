#pragma once

// A process that dies on a fatal signal leaves its last words on standard error, where the log
// goes: the signal and a backtrace, written by a handler that only uses async-signal-safe calls.
// The signal is then delivered again with its default action, so a core dump and the exit status
// stay what they would have been.
namespace quorvel::host {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP and SIGSYS, on an
// alternate stack so that a stack overflow is reported too. Idempotent.
void installFatalSignalReport();

// The line the handler writes first: "fatal: [app] terminated by signal 11 (SIGSEGV)".
// Exposed for tests; fills `buffer` (NUL-terminated) without allocating and returns its length.
int formatFatalSignalLine(int signalNumber, char* buffer, int size);

}  // namespace quorvel::host
