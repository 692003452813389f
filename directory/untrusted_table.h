#pragma once

#include "directory/statement.h"
#include "directory/store_result.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// What every reader of a table in a directory file that is not ours shares: the file's faults as
// one line, and the checks of schema and field that come before any row is trusted.
namespace larvanto::untrusted {

// Content that SQLite reads fine but that is unfit: SQLITE_CONSTRAINT.
StoreError unfit(std::string description);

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
