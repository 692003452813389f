#pragma once

#include "directory/municipality_store.h"
#include "generator/person_maker.h"

#include <string>
#include <variant>

// The directory file at path (raw bytes), opened and checked as untrusted input, and held at the
// snapshot that was checked until birthplaces() reads it: a writer meanwhile cannot commit, or
// commits past it, so what is read is what was checked. The errors are one-line messages naming
// the file and what is wrong with it.
class CheckedDirectory {
public:
    static std::variant<CheckedDirectory, std::string> open(const std::string& path);

    // What the municipality box completes each of the 441 pairs of letters to, with the very seek
    // the window runs, and on which days each birthplace existed when the file holds the places'
    // lives (table Places; checksDates() tells); then lets go of the snapshot.
    std::variant<BirthplaceTable, std::string> birthplaces();

private:
    CheckedDirectory(std::string path, larvanto::MunicipalityStore store)
        : path_(std::move(path)), store_(std::move(store)) {}

    std::string path_;
    larvanto::MunicipalityStore store_;
};

// Opens, checks and reads the directory file at path in one go.
std::variant<BirthplaceTable, std::string> loadBirthplaces(const std::string& path);
