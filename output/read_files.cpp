/*
 * Keeps a run from writing over a file that it also reads. filesReadBy lists those files, each
 * with an inode, a full name or both, and outputClash compares the output with each entry and
 * words the refusal. The inode catches hard and symbolic links to a file that exists; the name
 * catches one that is not there yet and so has no inode to compare.
 */
#include "output/read_files.h"

#include "core/printable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Ends the walk in fullNameOf when links form a ring: it then gives up with an empty name.
constexpr int MaxLinks = 40;

std::optional<std::pair<dev_t, ino_t>> inodeOf(const struct stat& info) {
    return std::pair{info.st_dev, info.st_ino};
}

void addIfThere(std::vector<ReadFile>& files, const std::string& path, std::string what) {
    struct stat info {};
    // stat follows links, so a link is listed by the inode of the file it leads to; a path that
    // stat fails on adds no entry.
    if (stat(path.c_str(), &info) == 0)
        files.push_back({inodeOf(info), {}, std::move(what)});
}

std::string resolved(const std::string& path) {
    char* full = realpath(path.c_str(), nullptr);
    if (!full)
        return {};
    std::string name(full);
    std::free(full);
    return name;
}

// The full name that path ends at once its links are followed, whether that name exists or not;
// empty when its folder cannot be resolved.
std::string fullNameOf(std::string path) {
    for (int hop = 0; hop < MaxLinks; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            // A name that does not exist (yet): its folder resolved, its own name as it is.
            const auto slash = path.rfind('/');
            const std::string folder = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : path.substr(0, slash);
            const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
            const std::string full = resolved(folder);
            // A path such as "dir/" or "dir/.." names a folder, so it yields no file name to
            // compare.
            if (full.empty() || base.empty() || base == "." || base == "..")
                return {};
            return (full == "/" ? "" : full) + "/" + base;
        }
        if (!S_ISLNK(info.st_mode))
            return resolved(path);
        // One byte over the stated length: readlink cuts a long target without an error, so a full
        // buffer means that the link grew since lstat.
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1,
                           '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return {};
        target.resize(static_cast<std::size_t>(length));
        if (target.empty() || target[0] != '/') {
            const auto slash = path.rfind('/');
            // A relative target starts from the link's own folder: "/a/link" leading to "b"
            // becomes "/a/b".
            target = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" +
                     target;
        }
        path = std::move(target);
    }
    return {};
}

} // namespace

std::vector<ReadFile> filesReadBy(const std::string& directory, bool readsStandardInput) {
    std::vector<ReadFile> files;
    addIfThere(files, directory, "the directory file this run reads");
    // SQLite names the files beside the database after its full path, links resolved, and may
    // make them at any read: a name of theirs is refused before the file is there.
    if (const std::string base = resolved(directory); !base.empty()) {
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::string what =
                std::string("the ") + suffix + " file of the directory this run reads";
            struct stat info {};
            const std::string name = base + suffix;
            files.push_back({stat(name.c_str(), &info) == 0 ? inodeOf(info) : std::nullopt, name,
                             std::move(what)});
        }
    }
    addIfThere(files, "/proc/self/exe", "this program");
    struct stat input {};
    // Only a regular file counts: a terminal or a pipe has no contents to write over.
    if (readsStandardInput && fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode))
        files.push_back({inodeOf(input), {}, "the file standard input reads"});
    return files;
}

std::string outputClash(const std::optional<std::string>& output,
                        const std::vector<ReadFile>& files) {
    struct stat info {};
    const bool exists =
        output ? stat(output->c_str(), &info) == 0 : fstat(STDOUT_FILENO, &info) == 0;
    const std::string name = output ? fullNameOf(*output) : std::string();
    for (const ReadFile& file : files) {
        // info is filled only when exists is true, so exists is tested first.
        const bool sameInode = exists && file.inode && *file.inode == *inodeOf(info);
        const bool sameName = !name.empty() && name == file.name;
        if (sameInode || sameName)
            return "cannot write " +
                   (output ? printable(*output) : std::string("standard output")) + ": it is " +
                   file.what;
    }
    return {};
}
