// Loaded with LD_PRELOAD into the program under test: the first rename of the process (or of a
// child that shares its memory) is preceded by SIGKILL to the program, as a kill -9 that comes
// between the last steps of a run. The rename itself then goes on, if anything is left to make it.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace {

const pid_t program = getpid();

} // namespace

extern "C" int rename(const char* from, const char* to) {
    kill(program, SIGKILL);
    using Rename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}
