#include "output/exit_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace exit_signals {

namespace {

// Those a user sends to end a program (SIGQUIT also dumps core, as it would without a handler), and
// SIGALRM, whose default action too is to end it.
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

std::atomic<const char*> temporaryFile{nullptr};
// What temporaryFile points into. It changes only while the signals are held, so no handler is
// reading it then.
std::unique_ptr<char[]> temporaryCopy;
std::atomic<bool> progressShown{false};

void onSignal(int number) {
    if (const char* path = temporaryFile.load())
        unlink(path);
    if (progressShown.load()) {
        const char clear[] = "\r\033[K";
        if (::write(STDERR_FILENO, clear, sizeof clear - 1) < 0) {
            // Nothing more can be done about a terminal that is gone.
        }
    }
    // Delivered as soon as this handler returns, with the default action: the program ends by
    // the signal, which its parent sees.
    signal(number, SIG_DFL);
    raise(number);
}

} // namespace

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : Signals)
        sigaddset(&set, number);
    return set;
}

void install() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : Signals)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (const int number : Signals) {
        // A signal the parent had ignored (nohup, a shell's background job) stays ignored.
        struct sigaction previous {};
        sigaction(number, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            sigaction(number, &action, nullptr);
    }
    // A closed pipe shows as EPIPE from write, so the run can stop its threads and clean up.
    signal(SIGPIPE, SIG_IGN);
}

void setTemporaryFile(const char* path) {
    temporaryFile.store(nullptr);
    temporaryCopy.reset();
    if (!path) {
        return;
    }
    const std::size_t size = std::strlen(path) + 1;
    temporaryCopy = std::make_unique<char[]>(size);
    std::memcpy(temporaryCopy.get(), path, size);
    temporaryFile.store(temporaryCopy.get());
}

void setProgressShown(bool shown) {
    progressShown.store(shown);
}

Hold::Hold() {
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

Hold::~Hold() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void dieOfClosedPipe() {
    signal(SIGPIPE, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE);
}

} // namespace exit_signals
