#include "directory/directory_audit.h"

#include "core/trim_spaces.h"
#include "directory/statement.h"
#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larvanto {

namespace {

using namespace untrusted;

constexpr std::array<const char*, 3> columns = {"COMU_DESCR", "COMU_PROV", "COMU_COD"};

// A capital letter and three digits (Z and three digits for a foreign state), as the tax code
// takes it: without the spaces around it.
bool isCadastralCode(std::string_view code) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    code = trimSpaces(code);
    return code.size() == 4 && code[0] >= 'A' && code[0] <= 'Z' && digit(code[1]) &&
           digit(code[2]) && digit(code[3]);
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

// The pages SQLite sees, the file's size as far as reading it goes: it bounds the bytes that the
// scan below and the seeks after it can touch.
StoreResult<void> checkSize(sqlite3* db, std::int64_t maxFileBytes) {
    Statement size(db, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    if (!size.prepared()) {
        return size.error();
    }
    if (auto found = requireRow(size, "the size of the directory cannot be read"); !found) {
        return found;
    }
    if (sqlite3_column_int64(size.get(), 0) > maxFileBytes) {
        return unfit("it is larger than " + std::to_string(maxFileBytes) + " bytes");
    }
    return {};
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

// One pass over the fields of every row: of the table, or of the index COMUNI2L. The seek takes
// each field that the index holds from the index's own copy, which a damaged file can make differ
// from the row's, so those copies are read as well.
struct Scan {
    std::string sql; // ?1: the most rows it returns
    std::vector<const char*> fields;
    const char* unit;
    const char* units;
    const char* source;

    // Where COMU_COD stands among the fields, or -1 when the scan does not read it.
    int codeField() const {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (std::string_view(fields[i]) == columns[2]) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

Scan tableScan() {
    return {"SELECT COMU_DESCR, COMU_PROV, COMU_COD FROM Comuni LIMIT ?1",
            {columns.begin(), columns.end()},
            "row",
            "rows",
            "table Comuni"};
}

// The fields that the index holds, read from the index alone; none when it holds none of them.
StoreResult<Scan> indexScan(sqlite3* db) {
    Statement info(db, "SELECT name FROM pragma_index_info('COMUNI2L')");
    if (!info.prepared()) {
        return info.error();
    }
    std::vector<std::string> held;
    int stepped = SQLITE_ROW;
    while ((stepped = info.step()) == SQLITE_ROW) {
        if (const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0))) {
            held.emplace_back(name);
        }
    }
    if (stepped != SQLITE_DONE) {
        return info.error();
    }
    Scan scan{"", {}, "entry", "entries", "index COMUNI2L"};
    for (const char* column : columns) {
        for (const std::string& name : held) {
            if (sqlite3_stricmp(name.c_str(), column) == 0) {
                scan.fields.push_back(column);
                break;
            }
        }
    }
    std::string list;
    for (const char* field : scan.fields) {
        list += list.empty() ? "" : ", ";
        list += field;
    }
    scan.sql = "SELECT " + list + " FROM Comuni INDEXED BY COMUNI2L LIMIT ?1";
    return scan;
}

StoreResult<void> checkRows(sqlite3* db, const Scan& scan, std::int64_t maxRows,
                            std::size_t maxFieldBytes, int maxValueBytes) {
    if (scan.fields.empty()) {
        return {};
    }
    const auto rowName = [&scan](std::int64_t row) {
        return std::string(scan.unit) + " " + std::to_string(row) + " of " + scan.source;
    };
    Statement rows(db, scan.sql.c_str());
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
            return unfit(std::string(scan.source) + " holds more than " +
                         std::to_string(maxRows) + " " + scan.units);
        }
        for (int column = 0; column < static_cast<int>(scan.fields.size()); ++column) {
            if (const auto fault = fieldFault(rows.get(), column, maxFieldBytes)) {
                std::string message = rowName(row);
                message += ": ";
                message += scan.fields[static_cast<std::size_t>(column)];
                message += *fault;
                return unfit(message);
            }
        }
        const int codeField = scan.codeField();
        if (codeField < 0) {
            continue;
        }
        const auto* code =
            reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), codeField));
        const std::string_view codeText(
            code, static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), codeField)));
        if (!isCadastralCode(codeText)) {
            return unfit(rowName(row) + ": the cadastral code \"" + std::string(codeText) +
                         "\" is not a letter and three digits");
        }
    }
    if (row == 0) {
        return unfit(std::string(scan.source) + " holds no " + scan.units);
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
    StoreResult<void> result = checkSize(db, maxFileBytes);
    if (result) {
        result = checkTable(db);
    }
    if (result) {
        result = checkColumns(db);
    }
    if (result) {
        result = checkIndex(db);
    }
    if (result) {
        result = checkRows(db, tableScan(), maxRows, maxFieldBytes, maxValueBytes);
    }
    if (result) {
        auto scan = indexScan(db);
        result = scan ? checkRows(db, scan.value(), maxRows, maxFieldBytes, maxValueBytes)
                      : StoreResult<void>(scan.error());
    }
    if (!result && result.error().number == SQLITE_INTERRUPT) {
        return unfit("reading table Comuni took more steps of SQLite's work than any directory "
                     "within the limits needs");
    }
    return result;
}

} // namespace larvanto
