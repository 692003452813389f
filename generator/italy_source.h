#pragma once

#include "generator/italy_person.h"

#include <string>
#include <variant>

// Opens the directory file at path (raw bytes), checks it as untrusted input and builds the tables
// of the population italy from its tables Places (every municipality and state with its life) and
// Populations, and its Comuni for today's names. A municipality weighs its population; one that
// has none (it no longer exists, or is newer than the figures) weighs the median of the figures.
// The states weigh the residents born there (italyFigures()); a municipality lies in the region
// of its province. Residences are the municipalities whose life has not ended, named as
// Comuni names them when it holds their code. The error is one line naming the file.
std::variant<ItalyTables, std::string> loadItaly(const std::string& path,
                                                 const ItalySettings& settings);
