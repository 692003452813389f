#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A file that a run reads, which its output must never write over.
struct ReadFile {
    dev_t device = 0;
    ino_t inode = 0;
    std::string what; // "the directory file this run reads"
};

// The files a run reads, those that exist: the directory file (links followed), what SQLite reads
// beside it (its journal, -wal and -shm) and the program itself.
std::vector<ReadFile> filesReadBy(const std::string& directory);

// The one of them that the output is, if any: FILE when it exists (links followed, so a symbolic
// or a hard link to one is that file), or standard output when there is no FILE.
const ReadFile* outputAmong(const std::optional<std::string>& output,
                            const std::vector<ReadFile>& files);
