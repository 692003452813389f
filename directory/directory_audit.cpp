#include "directory/directory_audit.h"

#include "core/utf8.h"
#include "directory/statement.h"

#include <sqlite3.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace larvanto {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<const char*, 3> columns = {"COMU_DESCR", "COMU_PROV", "COMU_COD"};

StoreError unfit(std::string description) {
    return {SQLITE_CONSTRAINT, std::move(description)};
}

// Interrupts the connection's statements once the deadline has passed, from a thread of its own,
// so that whatever progress handler the connection has stays in place. SQLite looks at the
// interrupt between virtual machine steps, so a statement that would run for long ends with
// SQLITE_INTERRUPT; the interrupt is repeated until the guard ends, as one that falls between two
// statements is cleared by the next.
class DeadlineGuard {
public:
    DeadlineGuard(sqlite3* db, Clock::duration limit)
        : end_(Clock::now() + limit), watcher_([this, db] { watch(db); }) {}
    ~DeadlineGuard() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        watcher_.join();
    }
    DeadlineGuard(const DeadlineGuard&) = delete;
    DeadlineGuard& operator=(const DeadlineGuard&) = delete;

    bool passed() const { return Clock::now() > end_; }

private:
    void watch(sqlite3* db) {
        std::unique_lock lock(mutex_);
        if (changed_.wait_until(lock, end_, [this] { return done_; })) {
            return;
        }
        while (!done_) {
            sqlite3_interrupt(db);
            changed_.wait_for(lock, std::chrono::microseconds(100), [this] { return done_; });
        }
    }

    const Clock::time_point end_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread watcher_; // last: it starts on the members above
};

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

std::string rowName(std::int64_t row) {
    return "row " + std::to_string(row) + " of table Comuni";
}

// Steps a query that must find a row: no row is the file's fault, a failed step SQLite's.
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

StoreResult<void> checkTable(sqlite3* db) {
    Statement schema(db, "SELECT type, sql FROM sqlite_master"
                         " WHERE name = 'Comuni' COLLATE NOCASE AND type IN ('table', 'view')");
    if (!schema.prepared()) {
        return schema.error();
    }
    if (auto found = requireRow(schema, "the directory has no table Comuni"); !found) {
        return found;
    }
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1));
    if (type && std::string_view(type) == "view") {
        return unfit("Comuni is a view, not a table");
    }
    if (sql && sqlite3_strnicmp(sql, "CREATE VIRTUAL", 14) == 0) {
        return unfit("Comuni is a virtual table, not a table");
    }
    return {};
}

StoreResult<void> checkColumns(sqlite3* db) {
    for (const char* column : columns) {
        Statement info(db, "SELECT 1 FROM pragma_table_info('Comuni') WHERE name = ?1 COLLATE "
                           "NOCASE");
        if (!info.prepared()) {
            return info.error();
        }
        sqlite3_bind_text(info.get(), 1, column, -1, SQLITE_STATIC);
        if (auto found = requireRow(info, std::string("table Comuni has no column ") + column);
            !found) {
            return found;
        }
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

// What is wrong with one field, if anything. Messages are put together only for the row that
// fails: the check runs over every field of a table of thousands before the first person.
std::optional<std::string> fieldFault(sqlite3_stmt* rows, int column, std::size_t maxFieldBytes) {
    switch (sqlite3_column_type(rows, column)) {
    case SQLITE_NULL:
        return " is NULL";
    case SQLITE_BLOB:
        return " holds bytes, not text";
    default:
        break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(rows, column));
    const std::string_view value(text ? text : "", text ? size : 0);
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
