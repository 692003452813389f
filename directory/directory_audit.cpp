#include "directory/directory_audit.h"

#include "core/trim_spaces.h"
#include "directory/statement.h"
#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>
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
bool isTrimmedCadastralCode(std::string_view code) {
    return isCadastralCode(trimSpaces(code));
}

StoreResult<void> checkTable(sqlite3* db) {
    auto found = findTable(db, "Comuni", {columns[0], columns[1], columns[2]});
    if (!found) {
        return found.error();
    }
    if (!found.value()) {
        return unfit("the directory has no table Comuni");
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
struct FieldScan {
    Scan scan;
    std::vector<const char*> fields;
};

FieldScan tableScan() {
    return {{"COMU_DESCR, COMU_PROV, COMU_COD", "FROM Comuni", "table Comuni"},
            {columns.begin(), columns.end()}};
}

// The fields that the index holds, read from the index alone; none when it holds none of them.
StoreResult<FieldScan> indexScan(sqlite3* db) {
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
    FieldScan index{{"", "FROM Comuni INDEXED BY COMUNI2L", "index COMUNI2L", "entry", "entries"},
                    {}};
    for (const char* column : columns) {
        for (const std::string& name : held) {
            if (sqlite3_stricmp(name.c_str(), column) == 0) {
                index.fields.push_back(column);
                break;
            }
        }
    }
    std::string list;
    for (const char* field : index.fields) {
        list += list.empty() ? "" : ", ";
        list += field;
    }
    index.scan.columns = list;
    return index;
}

StoreResult<void> checkRows(sqlite3* db, const FieldScan& pass, const Bounds& bounds) {
    if (pass.fields.empty()) {
        return {};
    }
    const auto code = std::find_if(pass.fields.begin(), pass.fields.end(), [](const char* field) {
        return std::string_view(field) == columns[2];
    });
    const int codeField =
        code == pass.fields.end() ? -1 : static_cast<int>(code - pass.fields.begin());
    auto read = scan(db, pass.scan, bounds, [&](const Row& row) -> std::optional<std::string> {
        std::string_view codeText;
        for (int column = 0; column < static_cast<int>(pass.fields.size()); ++column) {
            const Field field = readField(row, column);
            if (const auto fault = textFault(field.type, field.text, bounds.maxFieldBytes)) {
                return pass.fields[static_cast<std::size_t>(column)] + *fault;
            }
            if (column == codeField) {
                codeText = field.text;
            }
        }
        if (codeField >= 0 && !isTrimmedCadastralCode(codeText)) {
            return "the cadastral code \"" + std::string(codeText) +
                   "\" is not a letter and three digits";
        }
        return std::nullopt;
    });
    if (!read) {
        return read.error();
    }
    return {};
}

} // namespace

StoreResult<void> DirectoryAudit::check(const MunicipalityStore& store) const {
    sqlite3* db = store.connection_.get();
    if (!db) {
        return StoreError{SQLITE_MISUSE, "database is not open"};
    }
    const Bounds bounds{maxRows, maxFieldBytes, maxValueBytes};
    StoreResult<void> result = checkTable(db);
    if (result) {
        result = checkIndex(db);
    }
    if (result) {
        result = checkRows(db, tableScan(), bounds);
    }
    if (result) {
        auto index = indexScan(db);
        result = index ? checkRows(db, index.value(), bounds) : StoreResult<void>(index.error());
    }
    // Bound afterwards too, for the seeks that follow.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, maxValueBytes);
    return result;
}

} // namespace larvanto
