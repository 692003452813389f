#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A file that a run reads, which its output must never write over: known by its inode when it
// exists, and by its full name where the run would read it once it exists (SQLite's journal,
// -wal and -shm come and go).
struct ReadFile {
    std::optional<std::pair<dev_t, ino_t>> inode;
    std::string name; // full, links resolved; empty when only the inode tells it
    std::string what; // "the directory file this run reads"
};

// The files a run reads: the directory file (links followed), what SQLite reads beside it (its
// -journal, -wal and -shm, whether they exist or not), the program itself and, when the run reads
// it and it is a file, standard input.
std::vector<ReadFile> filesReadBy(const std::string& directory, bool readsStandardInput);

// Why the output may not be written: "cannot write FILE: it is the directory file this run
// reads"; empty when it is none of the files. The output is FILE (links followed, so a symbolic
// or a hard link to one is that file, and a link that dangles stands for the name it leads to),
// or standard output when there is no FILE.
std::string outputClash(const std::optional<std::string>& output,
                        const std::vector<ReadFile>& files);
