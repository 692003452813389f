#include "output/last_step.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t ChildStack = 64 * 1024;

// What the child is given and gives back: plain bytes, made ready before it starts, since it
// runs on this process's memory and must not allocate.
struct Step {
    char from[32];               // /proc/self/fd/N
    std::vector<char> temporary; // the pattern, then the name it linked
    const char* final = nullptr;
    int error = 0;
};

// Runs in the child, on its own small stack: system calls only, no allocation, no sanitizer's
// bookkeeping (which does not know this stack).
__attribute__((no_sanitize("address", "undefined"))) int linkThenRename(void* given) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    Step& step = *static_cast<Step*>(given);
    char* name = step.temporary.data();
    const std::size_t length = std::strlen(name);
    for (int attempt = 0;; ++attempt) {
        unsigned char random[6] = {};
        if (attempt == 100 || getrandom(random, sizeof random, 0) != sizeof random) {
            step.error = attempt == 100 ? EEXIST : errno;
            return 1;
        }
        for (std::size_t i = 0; i < sizeof random; ++i)
            name[length - sizeof random + i] = letters[random[i] % (sizeof letters - 1)];
        if (linkat(AT_FDCWD, step.from, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST) {
            step.error = errno;
            return 1;
        }
    }
    if (rename(name, step.final) != 0) {
        step.error = errno;
        unlink(name);
        return 1;
    }
    return 0;
}

} // namespace

int linkOver(int fd, const std::string& pattern, const std::string& final) {
    Step step;
    std::snprintf(step.from, sizeof step.from, "/proc/self/fd/%d", fd);
    step.temporary.assign(pattern.begin(), pattern.end());
    step.temporary.push_back('\0');
    step.final = final.c_str();

    void* stack = mmap(nullptr, ChildStack, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    // The child starts with this mask: only SIGKILL and SIGSTOP reach it.
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    // CLONE_VFORK: this thread waits until the child is done, so the step's bytes stay put.
    const pid_t child = stack == MAP_FAILED
                            ? -1
                            : clone(linkThenRename, static_cast<char*>(stack) + ChildStack,
                                    CLONE_VM | CLONE_VFORK | SIGCHLD, &step);
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        linkThenRename(&step);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (stack != MAP_FAILED)
        munmap(stack, ChildStack);
    return step.error;
}
