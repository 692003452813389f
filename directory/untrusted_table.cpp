#include "directory/untrusted_table.h"

#include "core/utf8.h"

#include <sqlite3.h>

#include <string_view>
#include <utility>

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
    for (const char* column : columns) {
        Statement info(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE");
        if (!info.prepared()) {
            return info.error();
        }
        sqlite3_bind_text(info.get(), 1, table, -1, SQLITE_STATIC);
        sqlite3_bind_text(info.get(), 2, column, -1, SQLITE_STATIC);
        if (auto found =
                requireRow(info, std::string("table ") + table + " has no column " + column);
            !found) {
            return found;
        }
    }
    return {};
}

std::string_view fieldText(sqlite3_stmt* rows, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
    if (!text) {
        return {};
    }
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(rows, column))};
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
    if (!isUtf8(value)) {
        return " is not UTF-8 text";
    }
    if (holdsControl(value)) {
        return " holds a control character";
    }
    return std::nullopt;
}

std::optional<std::string> fieldFault(sqlite3_stmt* rows, int column, std::size_t maxFieldBytes) {
    // The type first: reading the text may convert the value.
    const int type = sqlite3_column_type(rows, column);
    return textFault(type, fieldText(rows, column), maxFieldBytes);
}

} // namespace larvanto::untrusted
