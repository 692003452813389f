#include "directory/directory_audit.h"

#include "core/utf8.h"

#include <sqlite3.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        prepared_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return prepared_ == SQLITE_OK; }
    sqlite3_stmt* get() const { return statement_; }
    int step() const { return sqlite3_step(statement_); }
    StoreError error() const { return {sqlite3_errcode(db_), sqlite3_errmsg(db_)}; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int prepared_ = SQLITE_ERROR;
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

// One pass over the fields of every row: of the table, or of the index COMUNI2L. The seek takes
// each field that the index holds from the index's own copy, which a damaged file can make differ
// from the row's, so those copies are read as well.
struct Scan {
    std::string sql; // ?1: the most rows it returns
    std::vector<const char*> fields;
    const char* unit;
    const char* units;
    const char* source;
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
                            std::size_t maxFieldBytes, int maxValueBytes,
                            const DeadlineGuard& deadline) {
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
        // Between rows the deadline is looked at here as well, where a row is our own work.
        if (row % 256 == 0 && deadline.passed()) {
            return StoreError{SQLITE_INTERRUPT, "interrupted"};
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
    const DeadlineGuard guard(db, timeLimit);
    StoreResult<void> result = checkTable(db);
    if (result) {
        result = checkColumns(db);
    }
    if (result) {
        result = checkIndex(db);
    }
    if (result) {
        result = checkRows(db, tableScan(), maxRows, maxFieldBytes, maxValueBytes, guard);
    }
    if (result) {
        auto scan = indexScan(db);
        result = scan ? checkRows(db, scan.value(), maxRows, maxFieldBytes, maxValueBytes, guard)
                      : StoreResult<void>(scan.error());
    }
    if (!result && result.error().number == SQLITE_INTERRUPT) {
        return unfit("reading table Comuni took longer than " + std::to_string(timeLimit.count()) +
                     " ms");
    }
    return result;
}

} // namespace larvanto
