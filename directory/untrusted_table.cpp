#include "directory/untrusted_table.h"

#include "core/utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

namespace larvanto::untrusted {

namespace {

bool isUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = firstUtf8Sequence(bytes).length;
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace

StoreError unfit(std::string description) {
    return {SQLITE_CONSTRAINT, std::move(description)};
}

StoreResult<void> requireRow(Statement& query, std::string missing) {
    const int stepped = query.step();
    if (stepped == SQLITE_DONE) {
        return unfit(std::move(missing));
    }
    if (stepped != SQLITE_ROW) {
        return query.error();
    }
    return {};
}

StoreResult<TableKind> tableKind(sqlite3* db, const char* name) {
    Statement schema(db, "SELECT type, sql FROM sqlite_master"
                         " WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view')");
    if (!schema.prepared()) {
        return schema.error();
    }
    sqlite3_bind_text(schema.get(), 1, name, -1, SQLITE_STATIC);
    const int stepped = schema.step();
    if (stepped == SQLITE_DONE) {
        return TableKind::Missing;
    }
    if (stepped != SQLITE_ROW) {
        return schema.error();
    }
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1));
    if (type && std::string_view(type) == "view") {
        return TableKind::View;
    }
    if (sql && sqlite3_strnicmp(sql, "CREATE VIRTUAL", 14) == 0) {
        return TableKind::Virtual;
    }
    return TableKind::Table;
}

StoreResult<void> requireColumns(sqlite3* db, const char* table,
                                 std::initializer_list<const char*> columns) {
    // table_xinfo, unlike table_info, lists generated columns too: hidden 2 or 3.
    Statement info(db, "SELECT name, hidden FROM pragma_table_xinfo(?1)");
    if (!info.prepared()) {
        return info.error();
    }
    sqlite3_bind_text(info.get(), 1, table, -1, SQLITE_STATIC);
    std::vector<std::pair<std::string, int>> held;
    int stepped = SQLITE_ROW;
    while ((stepped = info.step()) == SQLITE_ROW) {
        held.emplace_back(std::string(fieldText(info.get(), 0)), sqlite3_column_int(info.get(), 1));
    }
    if (stepped != SQLITE_DONE) {
        return info.error();
    }
    for (const char* column : columns) {
        const auto found = std::find_if(held.begin(), held.end(), [column](const auto& entry) {
            return sqlite3_stricmp(entry.first.c_str(), column) == 0;
        });
        if (found == held.end()) {
            return unfit(std::string("table ") + table + " has no column " + column);
        }
        if (found->second != 0) {
            return unfit(std::string("column ") + column + " of table " + table +
                         " is a generated column, worked out from others, not one that holds "
                         "its values");
        }
    }
    return {};
}

StoreResult<bool> findTable(sqlite3* db, const char* table,
                            std::initializer_list<const char*> columns) {
    auto kind = tableKind(db, table);
    if (!kind) {
        return kind.error();
    }
    switch (kind.value()) {
    case TableKind::Missing:
        return false;
    case TableKind::View:
        return unfit(std::string(table) + " is a view, not a table");
    case TableKind::Virtual:
        return unfit(std::string(table) + " is a virtual table, not a table");
    case TableKind::Table:
        break;
    }
    if (auto found = requireColumns(db, table, columns); !found) {
        return found.error();
    }
    return true;
}

namespace {

constexpr const char* ScanFunction = "larvanto_rows";
constexpr const char* PassPointer = "larvanto_scan_pass";

// What one pass keeps while SQLite hands it the rows: how many it has read, and why it stopped.
struct Pass {
    const Scan& scan;
    const Bounds& bounds;
    const RowReader& readRow;
    std::int64_t rows = 0;
    std::optional<StoreError> fault;
    std::exception_ptr thrown;
};

std::string rowName(const Scan& scan, std::int64_t row) {
    return std::string(scan.unit) + " " + std::to_string(row) + " of " + scan.source;
}

// The aggregate's step, once for each row: the pass, then the row's fields.
void readScannedRow(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* pass =
        count > 0 ? static_cast<Pass*>(sqlite3_value_pointer(values[0], PassPointer)) : nullptr;
    if (!pass) {
        sqlite3_result_error(context, "larvanto_rows is for the program's own passes", -1);
        return;
    }
    if (pass->fault || pass->thrown) {
        sqlite3_result_error(context, "the pass has stopped", -1);
        return;
    }
    ++pass->rows;
    if (pass->rows > pass->bounds.maxRows) {
        pass->fault = unfit(pass->scan.source + " holds more than " +
                            std::to_string(pass->bounds.maxRows) + " " + pass->scan.units);
    } else {
        // Nothing may be thrown through SQLite's frames: it is thrown again after the step.
        try {
            const Row row(values + 1);
            if (const auto fault = pass->readRow(row)) {
                const std::string name =
                    pass->scan.nameRow ? pass->scan.nameRow(row) : rowName(pass->scan, pass->rows);
                pass->fault = unfit(name + ": " + *fault);
            }
        } catch (...) {
            pass->thrown = std::current_exception();
        }
    }
    if (pass->fault || pass->thrown) {
        sqlite3_result_error(context, "the pass has stopped", -1);
    }
}

void endScan(sqlite3_context* context) {
    sqlite3_result_null(context);
}

StoreResult<std::int64_t> scanRows(sqlite3* db, const Scan& scan, const Bounds& bounds,
                                   const RowReader& readRow) {
    const std::string sql =
        std::string("SELECT ") + ScanFunction + "(?1, " + scan.columns + ") " + scan.from;
    Statement rows(db, sql.c_str());
    if (!rows.prepared()) {
        return rows.error();
    }
    Pass pass{scan, bounds, readRow, 0, std::nullopt, nullptr};
    sqlite3_bind_pointer(rows.get(), 1, &pass, PassPointer, nullptr);
    if (scan.bind) {
        scan.bind(rows.get());
    }
    const int stepped = rows.step();
    if (pass.thrown) {
        std::rethrow_exception(pass.thrown);
    }
    if (pass.fault) {
        return *pass.fault;
    }
    if (stepped == SQLITE_TOOBIG) {
        // The row whose value was too large was not handed over.
        const std::string name = scan.nameRow ? "a " + std::string(scan.unit) + " of " + scan.source
                                              : rowName(scan, pass.rows + 1);
        return unfit(name + " holds a value larger than " + std::to_string(bounds.maxValueBytes) +
                     " bytes");
    }
    if (stepped != SQLITE_ROW) {
        return rows.error();
    }
    if (pass.rows == 0 && !scan.mayBeEmpty) {
        return unfit(scan.source + " holds no " + scan.units);
    }
    return pass.rows;
}

bool runToEnd(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    return statement.prepared() && statement.step() == SQLITE_DONE;
}

} // namespace

void registerScans(sqlite3* db) {
    sqlite3_create_function_v2(db, ScanFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                               nullptr, readScannedRow, endScan, nullptr);
}

StoreResult<std::int64_t> scan(sqlite3* db, const Scan& scan, const Bounds& bounds,
                               const RowReader& readRow) {
    // BEGIN takes no lock yet: the snapshot is the one the pass's first read takes.
    const bool ownTransaction = sqlite3_get_autocommit(db) != 0;
    if (ownTransaction && !runToEnd(db, "BEGIN")) {
        return StoreError{sqlite3_errcode(db), sqlite3_errmsg(db)};
    }
    // A value past the limit fails with SQLITE_TOOBIG before it is loaded; other reads on the
    // connection get its own limit back.
    const int lengthBefore = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, bounds.maxValueBytes);
    StoreResult<std::int64_t> rows = StoreError{SQLITE_ERROR, "not read"};
    try {
        rows = scanRows(db, scan, bounds, readRow);
    } catch (...) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthBefore);
        if (ownTransaction && !sqlite3_get_autocommit(db)) {
            runToEnd(db, "COMMIT");
        }
        throw;
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthBefore);
    // After an error SQLite may have ended the transaction itself.
    if (ownTransaction && !sqlite3_get_autocommit(db)) {
        runToEnd(db, "COMMIT");
    }
    if (!rows && rows.error().number == SQLITE_INTERRUPT) {
        return unfit("reading " + scan.source +
                     " took more steps of SQLite's work than any directory within the limits "
                     "needs");
    }
    return rows;
}

bool isCadastralCode(std::string_view code) {
    return code.size() == 4 && code[0] >= 'A' && code[0] <= 'Z' &&
           std::all_of(code.begin() + 1, code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Through the column's value, looked up once: the text and its length are read for every field of
// tables of thousands of rows before the first person.
namespace {

std::string_view valueText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text) {
        return {};
    }
    return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

Field valueField(sqlite3_value* value) {
    Field field;
    field.type = sqlite3_value_type(value);
    field.text = valueText(value);
    return field;
}

} // namespace

std::string_view fieldText(sqlite3_stmt* rows, int column) {
    return valueText(sqlite3_column_value(rows, column));
}

std::string_view fieldText(const Row& row, int column) {
    return valueText(row[column]);
}

Field readField(sqlite3_stmt* rows, int column) {
    return valueField(sqlite3_column_value(rows, column));
}

Field readField(const Row& row, int column) {
    return valueField(row[column]);
}

// Messages are put together only for the field that fails: the checks run over every field of a
// table of thousands before the first person.
std::optional<std::string> textFault(int type, std::string_view value, std::size_t maxFieldBytes) {
    switch (type) {
    case SQLITE_NULL:
        return " is NULL";
    case SQLITE_BLOB:
        return " holds bytes, not text";
    default:
        break;
    }
    if (value.empty()) {
        return " is empty";
    }
    if (value.size() > maxFieldBytes) {
        std::string fault = " is longer than ";
        fault += std::to_string(maxFieldBytes);
        fault += " bytes";
        return fault;
    }
    // Most fields are printable ASCII, which is UTF-8 without controls: one pass over the bytes
    // settles them.
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        return std::nullopt;
    }
    if (!isUtf8(value)) {
        return " is not UTF-8 text";
    }
    if (holdsControl(value)) {
        return " holds a control character";
    }
    return std::nullopt;
}

std::optional<std::string> fieldFault(sqlite3_stmt* rows, int column, std::size_t maxFieldBytes) {
    const Field field = readField(rows, column);
    return textFault(field.type, field.text, maxFieldBytes);
}

} // namespace larvanto::untrusted
