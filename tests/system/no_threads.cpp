// Loaded with LD_PRELOAD into the program under test: the system grants the process only
// NO_THREADS_AFTER new threads (0 when unset), then refuses every further one as it does at a
// limit (EAGAIN), such as ulimit -u or a cgroup's pids.max.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<long> granted{0};

long allowed() {
    const char* given = std::getenv("NO_THREADS_AFTER");
    return given ? std::atol(given) : 0;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    if (granted.fetch_add(1) >= allowed())
        return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, start, argument);
}
