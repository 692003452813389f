#include "directory/directory_audit.h"

#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace larvanto {

namespace {

using namespace untrusted;

constexpr std::array<const char*, 3> columns = {"COMU_DESCR", "COMU_PROV", "COMU_COD"};

std::string rowName(std::int64_t row) {
    return "row " + std::to_string(row) + " of table Comuni";
}

StoreResult<void> checkTable(sqlite3* db) {
    auto kind = tableKind(db, "Comuni");
    if (!kind) {
        return kind.error();
    }
    switch (kind.value()) {
    case TableKind::Missing:
        return unfit("the directory has no table Comuni");
    case TableKind::View:
        return unfit("Comuni is a view, not a table");
    case TableKind::Virtual:
        return unfit("Comuni is a virtual table, not a table");
    case TableKind::Table:
        break;
    }
    return {};
}

StoreResult<void> checkColumns(sqlite3* db) {
    return requireColumns(db, "Comuni", {columns[0], columns[1], columns[2]});
}

StoreResult<void> checkIndex(sqlite3* db) {
    Statement index(db,
                    "SELECT 1 FROM sqlite_master WHERE type = 'index'"
                    " AND name = 'COMUNI2L' COLLATE NOCASE AND tbl_name = 'Comuni' COLLATE NOCASE");
    if (!index.prepared()) {
        return index.error();
    }
    return requireRow(index, "table Comuni has no index COMUNI2L");
}

StoreResult<void> checkRows(sqlite3* db, std::int64_t maxRows, std::size_t maxFieldBytes,
                            int maxValueBytes, const DeadlineGuard& deadline) {
    Statement rows(db, "SELECT COMU_DESCR, COMU_PROV, COMU_COD FROM Comuni LIMIT ?1");
    if (!rows.prepared()) {
        return rows.error();
    }
    sqlite3_bind_int64(rows.get(), 1, maxRows + 1);
    std::int64_t row = 0;
    for (;;) {
        const int stepped = rows.step();
        if (stepped == SQLITE_DONE) {
            break;
        }
        ++row;
        if (stepped == SQLITE_TOOBIG) {
            return unfit(rowName(row) + " holds a value larger than " +
                         std::to_string(maxValueBytes) + " bytes");
        }
        if (stepped != SQLITE_ROW) {
            return rows.error();
        }
        if (row > maxRows) {
            return unfit("table Comuni holds more than " + std::to_string(maxRows) + " rows");
        }
        // Between rows the deadline is looked at here as well, where a row is our own work.
        if (row % 256 == 0 && deadline.passed()) {
            return StoreError{SQLITE_INTERRUPT, "interrupted"};
        }
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            if (const auto fault = fieldFault(rows.get(), column, maxFieldBytes)) {
                std::string message = rowName(row);
                message += ": ";
                message += columns[static_cast<std::size_t>(column)];
                message += *fault;
                return unfit(message);
            }
        }
    }
    if (row == 0) {
        return unfit("table Comuni holds no rows");
    }
    return {};
}

} // namespace

StoreResult<void> DirectoryAudit::check(const MunicipalityStore& store) const {
    sqlite3* db = store.connection_.get();
    if (!db) {
        return StoreError{SQLITE_MISUSE, "database is not open"};
    }
    // A value read past this limit fails with SQLITE_TOOBIG before it is loaded.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, maxValueBytes);
    const DeadlineGuard guard(db, timeLimit);
    StoreResult<void> result = checkTable(db);
    if (result) {
        result = checkColumns(db);
    }
    if (result) {
        result = checkIndex(db);
    }
    if (result) {
        result = checkRows(db, maxRows, maxFieldBytes, maxValueBytes, guard);
    }
    if (!result && result.error().number == SQLITE_INTERRUPT) {
        return unfit("reading table Comuni took longer than " + std::to_string(timeLimit.count()) +
                     " ms");
    }
    return result;
}

} // namespace larvanto
