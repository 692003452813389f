#pragma once

#include "directory/municipality_store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace larvanto {

// Checks a directory file before persons are made from it, reading it as untrusted input: table
// Comuni must be a real table (not a view or a virtual table) with the three columns and the
// index COMUNI2L, and hold between one and maxRows rows whose three fields are all text, valid
// UTF-8, neither empty nor longer than maxFieldBytes, and free of control characters. The same
// holds for every field as the seek reads it through COMUNI2L, which takes each field the index
// holds from the index's own copy: in a damaged file that copy may differ from the row. The error's
// description is one line that names what is wrong; its number is SQLite's code, or
// SQLITE_CONSTRAINT for content that SQLite reads fine but that is unfit.
//
// Every read is bounded: values over maxValueBytes are not even loaded, and the whole check stops
// once it has run for longer than timeLimit (the connection's own progress handler, if any, is
// left alone). The connection keeps the value bound afterwards.
class DirectoryAudit {
public:
    std::int64_t maxRows = 100'000;
    std::size_t maxFieldBytes = 256;
    int maxValueBytes = 1 << 20;
    std::chrono::milliseconds timeLimit{1000};

    StoreResult<void> check(const MunicipalityStore& store) const;
};

} // namespace larvanto
