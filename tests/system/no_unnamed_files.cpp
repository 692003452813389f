// Loaded with LD_PRELOAD into the program under test: every folder is then on a file system that
// has no unnamed files, as the kernel answers for one without O_TMPFILE (EOPNOTSUPP). Every other
// open goes to the kernel unchanged.
#undef _FORTIFY_SOURCE
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

int openAt(int folder, const char* path, int flags, va_list more) {
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = (flags & O_CREAT) || unnamed ? va_arg(more, mode_t) : 0;
    if (unnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(syscall(SYS_openat, folder, path, flags, mode));
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const int fd = openAt(AT_FDCWD, path, flags, more);
    va_end(more);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const int fd = openAt(AT_FDCWD, path, flags, more);
    va_end(more);
    return fd;
}

int openat(int folder, const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const int fd = openAt(folder, path, flags, more);
    va_end(more);
    return fd;
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const int fd = openAt(folder, path, flags, more);
    va_end(more);
    return fd;
}

} // extern "C"
