#include "directory/readonly_vfs.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <climits>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace larvanto {

namespace {

sqlite3_vfs* unixVfs = nullptr;
sqlite3_vfs readOnlyVfs;
thread_local std::string refusal;

constexpr int FilesBesideTheDatabase =
    SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;

// The unix VFS, opening a journal or a -wal, copies the database's part of the name (up to the
// last '-') into a buffer of 513 bytes without checking its length.
constexpr std::size_t LongestPathBesideAJournal = 512;

bool overflowsUnixJournalOpen(std::string_view name, int flags) {
    if (!(flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) {
        return false;
    }
    const std::size_t dash = name.rfind('-');
    return (dash == std::string_view::npos ? name.size() : dash) > LongestPathBesideAJournal;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    return "not a regular file";
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // Temporary files (no name, or a statement's scratch space) live elsewhere and may be made.
    if (name && (flags & FilesBesideTheDatabase)) {
        if (auto why = whyNotAFile(name)) {
            refusal = std::move(*why);
            return SQLITE_CANTOPEN;
        }
        if (overflowsUnixJournalOpen(name, flags)) {
            refusal = "a journal or -wal lies beside it, which SQLite reads only for a file whose "
                      "full path is at most " +
                      std::to_string(LongestPathBesideAJournal) + " bytes long";
            return SQLITE_CANTOPEN;
        }
        flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                   SQLITE_OPEN_DELETEONCLOSE);
        flags |= SQLITE_OPEN_READONLY;
    }
    return unixVfs->xOpen(unixVfs, name, file, flags, outFlags);
}

// SQLite deletes a journal or a -wal only as a writer, or to tidy up after one; neither is ours.
int vfsDelete(sqlite3_vfs*, const char*, int) {
    return SQLITE_IOERR_DELETE;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return unixVfs->xAccess(unixVfs, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return unixVfs->xFullPathname(unixVfs, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return unixVfs->xDlOpen(unixVfs, name);
}

void vfsDlError(sqlite3_vfs*, int size, char* message) {
    unixVfs->xDlError(unixVfs, size, message);
}

void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return unixVfs->xDlSym(unixVfs, handle, symbol);
}

void vfsDlClose(sqlite3_vfs*, void* handle) {
    unixVfs->xDlClose(unixVfs, handle);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return unixVfs->xRandomness(unixVfs, size, out);
}

int vfsSleep(sqlite3_vfs*, int microseconds) {
    return unixVfs->xSleep(unixVfs, microseconds);
}

int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return unixVfs->xCurrentTime(unixVfs, now);
}

int vfsLastError(sqlite3_vfs*, int size, char* out) {
    return unixVfs->xGetLastError(unixVfs, size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return unixVfs->xCurrentTimeInt64(unixVfs, now);
}

void registerVfs() {
    unixVfs = sqlite3_vfs_find("unix");
    if (!unixVfs) {
        return;
    }
    readOnlyVfs = sqlite3_vfs{};
    readOnlyVfs.iVersion = 2;
    // Files are the unix VFS's own: only opening and deleting them goes through here.
    readOnlyVfs.szOsFile = unixVfs->szOsFile;
    // Room for the full path of the database and of its journal, as unixFullPathname allows.
    readOnlyVfs.mxPathname = PATH_MAX - 1;
    static_assert(LongestDatabasePath + sizeof("-journal") == PATH_MAX);
    readOnlyVfs.zName = "larvanto-readonly";
    readOnlyVfs.xOpen = vfsOpen;
    readOnlyVfs.xDelete = vfsDelete;
    readOnlyVfs.xAccess = vfsAccess;
    readOnlyVfs.xFullPathname = vfsFullPathname;
    readOnlyVfs.xDlOpen = vfsDlOpen;
    readOnlyVfs.xDlError = vfsDlError;
    readOnlyVfs.xDlSym = vfsDlSym;
    readOnlyVfs.xDlClose = vfsDlClose;
    readOnlyVfs.xRandomness = vfsRandomness;
    readOnlyVfs.xSleep = vfsSleep;
    readOnlyVfs.xCurrentTime = vfsCurrentTime;
    readOnlyVfs.xGetLastError = vfsLastError;
    readOnlyVfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (sqlite3_vfs_register(&readOnlyVfs, 0) != SQLITE_OK) {
        unixVfs = nullptr;
    }
}

} // namespace

std::optional<std::string> whyNotAFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name + " is " + kindOf(status.st_mode) + ", not a file";
}

const char* readOnlyVfsName() {
    static std::once_flag registered;
    std::call_once(registered, registerVfs);
    return unixVfs ? readOnlyVfs.zName : nullptr;
}

std::string takeVfsRefusal() {
    std::string taken;
    taken.swap(refusal);
    return taken;
}

} // namespace larvanto
