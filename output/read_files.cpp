#include "output/read_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void addIfThere(std::vector<ReadFile>& files, const std::string& path, std::string what) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        files.push_back({info.st_dev, info.st_ino, std::move(what)});
}

} // namespace

std::vector<ReadFile> filesReadBy(const std::string& directory) {
    std::vector<ReadFile> files;
    addIfThere(files, directory, "the directory file this run reads");
    // SQLite names the files beside the database after its full path, links resolved.
    if (char* full = realpath(directory.c_str(), nullptr)) {
        const std::string base(full);
        std::free(full);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            addIfThere(files, base + suffix,
                       std::string("the ") + suffix + " file of the directory this run reads");
    }
    addIfThere(files, "/proc/self/exe", "this program");
    return files;
}

const ReadFile* outputAmong(const std::optional<std::string>& output,
                            const std::vector<ReadFile>& files) {
    struct stat info {};
    const int found = output ? stat(output->c_str(), &info) : fstat(STDOUT_FILENO, &info);
    if (found != 0)
        return nullptr;
    for (const ReadFile& file : files) {
        if (file.device == info.st_dev && file.inode == info.st_ino)
            return &file;
    }
    return nullptr;
}
