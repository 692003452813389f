#pragma once

#include "directory/municipality_store.h"

#include <cstddef>
#include <cstdint>

namespace larvanto {

// Checks a directory file before persons are made from it, reading it as untrusted input: table
// Comuni must be a real table (not a view or a virtual table) with the three columns and the
// index COMUNI2L, and hold between one and maxRows rows whose three fields are all text, valid
// UTF-8, neither empty nor longer than maxFieldBytes, and free of control characters, with a
// COMU_COD of the cadastral form, a capital letter and three digits, once trimmed of spaces. The
// same holds for every field as the seek reads it through COMUNI2L, which takes each field the
// index holds from the index's own copy: in a damaged file that copy may differ from the row. The
// error's description is one line that names what is wrong; its number is SQLite's code, or
// SQLITE_CONSTRAINT for content that SQLite reads fine but that is unfit.
//
// Its work is bounded by what SQLite counts, never by the clock, so a file gets the same verdict on
// any machine under any load: the store refused a file too large when it opened it, a value over
// maxValueBytes is not even loaded, at most maxRows + 1 rows are read, and each statement stops at
// the store's budget of virtual machine steps (a scan of maxRows rows takes about nine steps a
// row). The connection keeps the value bound afterwards.
class DirectoryAudit {
public:
    std::int64_t maxRows = 100'000;
    std::size_t maxFieldBytes = 256;
    int maxValueBytes = 1 << 20;

    StoreResult<void> check(const MunicipalityStore& store) const;
};

} // namespace larvanto
