#pragma once

#include "generator/person_maker.h"

#include <string>
#include <variant>

// Opens the directory file at path (raw bytes), checks it as untrusted input, and finds what the
// municipality box completes each of the 441 pairs of letters to, with the very seek the window
// runs, and on which days each birthplace existed when the file holds the places' lives (table
// Places; checksDates() tells). The error is a one-line message naming the file and what is wrong
// with it.
std::variant<BirthplaceTable, std::string> loadBirthplaces(const std::string& path);
