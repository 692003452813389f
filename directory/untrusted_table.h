#pragma once

#include "directory/municipality_store.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

// What every reader of a table in a directory file that is not ours shares: the file's faults as
// one line, a bound on time, and the checks of schema and field that come before any row is
// trusted.
namespace larvanto::untrusted {

using Clock = std::chrono::steady_clock;

// Content that SQLite reads fine but that is unfit: SQLITE_CONSTRAINT.
StoreError unfit(std::string description);

// Interrupts the connection's statements once the deadline has passed, from a thread of its own,
// so that whatever progress handler the connection has stays in place. SQLite looks at the
// interrupt between virtual machine steps, so a statement that would run for long ends with
// SQLITE_INTERRUPT; the interrupt is repeated until the guard ends, as one that falls between two
// statements is cleared by the next.
class DeadlineGuard {
public:
    DeadlineGuard(sqlite3* db, Clock::duration limit);
    ~DeadlineGuard();
    DeadlineGuard(const DeadlineGuard&) = delete;
    DeadlineGuard& operator=(const DeadlineGuard&) = delete;

    bool passed() const { return Clock::now() > end_; }

private:
    void watch(sqlite3* db);

    const Clock::time_point end_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread watcher_; // last: it starts on the members above
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const;
    sqlite3_stmt* get() const { return statement_; }
    int step() const;
    StoreError error() const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int prepared_;
};

// Steps a query that must find a row: no row is the file's fault, a failed step SQLite's.
StoreResult<void> requireRow(Statement& query, std::string missing);

enum class TableKind { Missing, Table, View, Virtual };

// What the schema holds under name, compared as SQLite compares names.
StoreResult<TableKind> tableKind(sqlite3* db, const char* name);

// Fails, naming the first one missing, unless table has every one of the columns.
StoreResult<void> requireColumns(sqlite3* db, const char* table,
                                 std::initializer_list<const char*> columns);

// What is wrong with one text field, if anything: NULL, bytes, empty, longer than maxFieldBytes,
// not UTF-8, or holding a control character. The text begins with a space (" is NULL"), to follow
// the field's name.
std::optional<std::string> fieldFault(sqlite3_stmt* rows, int column, std::size_t maxFieldBytes);

// The same, for a field already read: its SQLite type and its text (empty for NULL).
std::optional<std::string> textFault(int type, std::string_view value, std::size_t maxFieldBytes);

// The field's text as SQLite gives it: empty for NULL, a number as SQLite writes it, bytes as
// they are.
std::string_view fieldText(sqlite3_stmt* rows, int column);

} // namespace larvanto::untrusted
