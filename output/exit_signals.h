#pragma once

#include <signal.h>

// Ctrl+C (SIGINT), SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM end a run that makes
// persons as they end any program, by the signal, but first remove the named temporary file of an
// output that is not complete and clear a progress line. Only the thread that installs the handlers
// may receive these signals (the makers of ordered_blocks block them), so no handler runs while
// that thread changes what it removes.
namespace exit_signals {

void install();

// The signals the handler takes.
sigset_t endingSignals();

// The file the handler removes, or nullptr for none; the text is copied. Call it only while the
// signals are held (Hold).
void setTemporaryFile(const char* path);
void setProgressShown(bool shown);

// Holds those signals back for its lifetime: one that comes meanwhile is handled at its end.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    sigset_t previous_;
};

// Ends the process by SIGPIPE, as a program writing to a closed pipe ends: quietly.
[[noreturn]] void dieOfClosedPipe();

} // namespace exit_signals
