#pragma once

#include "bulk/field_format.h"
#include "bulk/italy_format.h"
#include "bulk/person_format.h"
#include "bulk/unique_codes.h"
#include "generator/person_maker.h"

#include <cstdint>
#include <functional>
#include <string_view>

// Persons skip to skip + count - 1 of the sequence of seed.
struct PersonRange {
    std::uint64_t seed = 0;
    std::uint64_t skip = 0;
    std::uint64_t count = 0;
};

// Makes the rows of the range on `jobs` threads, a block of the sequence at a time, and hands
// them in order to write(done, bytes), done being the persons written once bytes are. write
// returns false to stop. With unique, each task's codes are given before it is written, and a
// failure there stops the run too (unique->failure() says why). Tells whether every row was
// written, and a thread or memory that could not be had (makeInOrder).
using WriteBytes = std::function<bool(std::uint64_t done, std::string_view bytes)>;
TasksEnd streamPersons(const PersonRange& range, const BirthplaceTable& birthplaces,
                       const PersonFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique = nullptr);
// The same for the population italy: the same blocks, each made by its own source.
TasksEnd streamPersons(const PersonRange& range, const ItalyTables& tables,
                       const ItalyFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique = nullptr);
// The columns --fields names, of either population.
TasksEnd streamPersons(const PersonRange& range, const BirthplaceTable& birthplaces,
                       const FieldFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique = nullptr);
TasksEnd streamPersons(const PersonRange& range, const ItalyTables& tables,
                       const FieldFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique = nullptr);
