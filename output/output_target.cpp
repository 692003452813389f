#include "output/output_target.h"

#include "core/printable.h"
#include "output/exit_signals.h"
#include "output/last_step.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Symbolic links followed before the kernel would give up with ELOOP.
constexpr int MaxLinks = 40;
// Keeps the temporary name within NAME_MAX (255) for any final name.
constexpr std::size_t MaxNameInTemporary = 200;

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + printable(path) + ": " + std::strerror(error);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor of this process that a link in its /proc/PID/fd stands for (/dev/stdout and
// /dev/fd/N lead there), or -1 for any other link.
int descriptorBehind(const std::string& link) {
    char* folder = realpath(folderOf(link).c_str(), nullptr);
    if (!folder)
        return -1;
    const bool descriptors = folder == "/proc/" + std::to_string(getpid()) + "/fd";
    std::free(folder);
    const std::string name = baseOf(link);
    int fd = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fd);
    return descriptors && error == std::errc() && end == name.data() + name.size() ? fd : -1;
}

// Follows the chain of symbolic links from path to the name it ends at, which need not exist, or
// to a link that stands for one of the process's descriptors, whose number goes to descriptor.
// Returns false (with errno set) on a loop or an unreadable link.
bool followLinks(std::string& path, int& descriptor) {
    descriptor = -1;
    for (int hop = 0; hop < MaxLinks; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(info.st_mode))
            return true;
        descriptor = descriptorBehind(path);
        if (descriptor >= 0)
            return true;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        for (;;) {
            const ssize_t length = readlink(path.c_str(), target.data(), target.size());
            if (length < 0)
                return false;
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        std::string next(target.begin(), target.end());
        if (next.empty() || next[0] != '/')
            next = folderOf(path) + "/" + next;
        path = std::move(next);
    }
    errno = ELOOP;
    return false;
}

// The name a temporary file beside final takes, its last six characters XXXXXX.
std::string temporaryPattern(const std::string& final) {
    const std::string base = baseOf(final);
    return folderOf(final) + "/." +
           (base.size() <= MaxNameInTemporary ? base : std::string("larvanto")) + ".XXXXXX";
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A file with no name in folder, which the run's end links into place: no ending of the process,
// not even SIGKILL, leaves it behind. -1 where the file system or the kernel has no such files, or
// /proc, through which it is linked, is not there; -2 (errno set) where the folder refuses it.
int unnamedFileIn(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : -2;
    if (access(descriptorPath(fd).c_str(), F_OK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// CAP_FOWNER, which lets root (and a process given it) replace anyone's file in a sticky folder.
bool ownsEveryFile() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1U << (CAP_FOWNER % 32))) != 0;
}

// The file attributes (chattr) that the file system reports, if any.
std::uint64_t attributesOf(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info) != 0)
        return 0;
    return info.stx_attributes & info.stx_attributes_mask;
}

// Whether something is mounted on path (a file bind-mounted over it): its mount is not its
// folder's, and a rename onto a mount point fails with EBUSY.
bool mountedOn(const std::string& path, const std::string& folder) {
    struct statx file {};
    struct statx parent {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file) != 0 ||
        statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &parent) != 0)
        return false;
    if ((file.stx_mask & STATX_MNT_ID) && (parent.stx_mask & STATX_MNT_ID))
        return file.stx_mnt_id != parent.stx_mnt_id;
    return file.stx_dev_major != parent.stx_dev_major || file.stx_dev_minor != parent.stx_dev_minor;
}

// Why the rename at the end could not put a new file in final's place (file the stat of final,
// when it exists), or empty. The folder's write permission is proven by the new file in it.
std::string whyNotReplaceable(const std::string& final, const struct stat* file) {
    const std::string folder = folderOf(final);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return {};
    // A rename takes the new file's temporary name out of the folder, and FILE's old entry.
    if (attributesOf(folder) & STATX_ATTR_APPEND)
        return "its folder is append-only (chattr +a)";
    if (!file)
        return {};
    if (mountedOn(final, folder))
        return "something is mounted on it (a bind mount), and no file can take its place";
    if (attributesOf(final) & STATX_ATTR_IMMUTABLE)
        return "it is immutable (chattr +i)";
    if (attributesOf(final) & STATX_ATTR_APPEND)
        return "it is append-only (chattr +a)";
    const uid_t self = geteuid();
    if ((info.st_mode & S_ISVTX) && file->st_uid != self && info.st_uid != self && !ownsEveryFile())
        return "it belongs to another user, and its folder has the sticky bit (as /tmp has), "
               "where only the file's owner may replace it";
    return {};
}

// Removes a named temporary file, and the exit signals' note of it.
void dropNamed(std::string& temporary) {
    if (temporary.empty())
        return;
    const exit_signals::Hold hold;
    unlink(temporary.c_str());
    exit_signals::setTemporaryFile(nullptr);
    temporary.clear();
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

OutputTarget::OutputTarget(int fd, std::string name, std::string final, std::string temporary,
                           bool unnamed)
    : fd_(fd), owned_(true), unnamed_(unnamed), name_(std::move(name)), final_(std::move(final)),
      temporary_(std::move(temporary)) {}

OutputTarget::OutputTarget(OutputTarget&& other) noexcept
    : fd_(other.fd_), owned_(other.owned_), unnamed_(other.unnamed_), name_(std::move(other.name_)),
      final_(std::move(other.final_)), temporary_(std::move(other.temporary_)) {
    other.fd_ = -1;
    other.owned_ = false;
    other.unnamed_ = false;
    other.temporary_.clear();
}

OutputTarget::~OutputTarget() {
    abandon();
}

OutputTarget OutputTarget::standardOutput() {
    OutputTarget target(STDOUT_FILENO, "standard output", {}, {});
    target.owned_ = false;
    return target;
}

std::variant<OutputTarget, std::string> OutputTarget::open(const std::string& path) {
    struct stat named {};
    const bool exists = stat(path.c_str(), &named) == 0;
    if (!exists && errno != ENOENT)
        return failure("cannot write", path, errno);

    if (exists && !S_ISREG(named.st_mode)) {
        // Devices, FIFOs and the like take the output in place. O_APPEND is not set: a FIFO
        // or a terminal ignores the position anyway, and a device such as /dev/null has none.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return failure("cannot write", path, errno);
        return OutputTarget(fd, path, {}, {});
    }

    std::string final = path;
    int descriptor = -1;
    if (!followLinks(final, descriptor))
        return failure("cannot write", path, errno);
    if (descriptor >= 0) {
        // /dev/stdout and its like, where that descriptor holds a file: written through it, as
        // the program's own standard output would be, at its offset and with its append mode.
        // Replacing the file would take it from under the shell that opened it.
        const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return failure("cannot write", path, errno);
        return OutputTarget(fd, path, {}, {});
    }
    struct stat resolved {};
    if (exists && (stat(final.c_str(), &resolved) != 0 || resolved.st_dev != named.st_dev ||
                   resolved.st_ino != named.st_ino)) {
        // A name the links do not lead to, such as a descriptor's link to a deleted file: the
        // file can only be written where it is.
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return failure("cannot write", path, errno);
        return OutputTarget(fd, path, {}, {});
    }

    std::string temporary;
    int fd = unnamedFileIn(folderOf(final));
    const bool unnamed = fd >= 0;
    if (fd == -2)
        return failure("cannot create a file beside", final, errno);
    if (!unnamed) {
        // A named file, which only the signals that the run handles remove: it is theirs to
        // remove before one of them can come. Only here are they held while the output opens;
        // opening a FIFO waits for its reader, and the signals still end the run meanwhile.
        const exit_signals::Hold hold;
        temporary = temporaryPattern(final);
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return failure("cannot create a file beside", final, errno);
        exit_signals::setTemporaryFile(temporary.c_str());
    }
    // Refused now, rather than once every person is written.
    if (const std::string why = whyNotReplaceable(final, exists ? &named : nullptr); !why.empty()) {
        close(fd);
        dropNamed(temporary);
        return "cannot replace " + printable(final) + ": " + why;
    }
    // The new file gets the mode (and, where allowed, the owner) of the one it replaces, or what
    // a newly created file would get.
    if (exists) {
        // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
        if (fchown(fd, named.st_uid, named.st_gid) != 0) {
            // Only root may give a file away; anyone else keeps it as their own.
        }
        fchmod(fd, named.st_mode & 07777);
    } else {
        fchmod(fd, 0666 & ~currentUmask());
    }
    return OutputTarget(fd, path, final, temporary, unnamed);
}

int OutputTarget::write(std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string OutputTarget::finish() {
    if (final_.empty()) {
        // Written in place: there is only a descriptor of our own to close, whose close may
        // still report a write that failed.
        const int fd = std::exchange(fd_, -1);
        if (owned_ && close(fd) != 0)
            return failure("cannot write", name_, errno);
        return {};
    }
    if (fsync(fd_) != 0) {
        const int error = errno;
        abandon();
        return failure("cannot write", final_, error);
    }
    // An unnamed file stays open: it is linked through its descriptor.
    if (!unnamed_)
        return closeOwn();
    return {};
}

std::string OutputTarget::closeOwn() {
    const int closed = close(fd_);
    const int closeError = errno;
    fd_ = -1;
    if (closed != 0) {
        abandon();
        return failure("cannot write", final_, closeError);
    }
    return {};
}

std::string OutputTarget::replace() {
    // Written in place, or abandoned.
    if (final_.empty() || (fd_ < 0 && temporary_.empty()))
        return {};
    if (unnamed_) {
        // A new FILE: the unnamed file takes its name in one step, and never has another. An
        // existing one (linkat does not replace a name) takes it in two that leave no name behind.
        const std::string from = descriptorPath(fd_);
        int error = 0;
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, final_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            error = errno == EEXIST ? linkOver(fd_, temporaryPattern(final_), final_) : errno;
        if (error != 0) {
            abandon();
            return failure("cannot replace", final_, error);
        }
        // The file is in place and was synced: its close has nothing left to report.
        close(std::exchange(fd_, -1));
        return {};
    }
    if (rename(temporary_.c_str(), final_.c_str()) != 0) {
        const int error = errno;
        abandon();
        return failure("cannot replace", final_, error);
    }
    temporary_.clear();
    return {};
}

void OutputTarget::abandon() {
    dropNamed(temporary_);
    if (owned_ && fd_ >= 0)
        close(fd_);
    fd_ = -1;
}
