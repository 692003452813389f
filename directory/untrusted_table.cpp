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

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8). Tabs and line
// breaks would break the rows of every output format.
bool holdsControl(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
        if (c == 0xC2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

StoreError unfit(std::string description) {
    return {SQLITE_CONSTRAINT, std::move(description)};
}

DeadlineGuard::DeadlineGuard(sqlite3* db, Clock::duration limit)
    : end_(Clock::now() + limit), watcher_([this, db] { watch(db); }) {}

DeadlineGuard::~DeadlineGuard() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    watcher_.join();
}

void DeadlineGuard::watch(sqlite3* db) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, end_, [this] { return done_; })) {
        return;
    }
    while (!done_) {
        sqlite3_interrupt(db);
        changed_.wait_for(lock, std::chrono::microseconds(100), [this] { return done_; });
    }
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    prepared_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

bool Statement::prepared() const {
    return prepared_ == SQLITE_OK;
}

int Statement::step() const {
    return sqlite3_step(statement_);
}

StoreError Statement::error() const {
    return {sqlite3_errcode(db_), sqlite3_errmsg(db_)};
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
