#pragma once

#include "directory/statement.h"
#include "directory/store_result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// What every reader of a table in a directory file that is not ours shares: the file's faults as
// one line, the checks of schema and field that come before any row is trusted, and the one pass
// over a table's rows under bounds that every reader makes. The bounds of the file as a whole (its
// size, the wait for a writer's lock, the steps of one statement) are the store's.
namespace larvanto::untrusted {

// The bounds of one pass over a table: its rows, the bytes of a text field, and those of any value,
// which past that limit is not even loaded.
struct Bounds {
    std::int64_t maxRows = 100'000;
    std::size_t maxFieldBytes = 256;
    int maxValueBytes = 1 << 20;
};

// Content that SQLite reads fine but that is unfit: SQLITE_CONSTRAINT.
StoreError unfit(std::string description);

// Steps a query that must find a row: no row is the file's fault, a failed step SQLite's.
StoreResult<void> requireRow(Statement& query, std::string missing);

enum class TableKind { Missing, Table, View, Virtual };

// What the schema holds under name, compared as SQLite compares names.
StoreResult<TableKind> tableKind(sqlite3* db, const char* name);

// Fails, naming the first one missing or not stored (a generated column), unless table has every
// one of the columns.
StoreResult<void> requireColumns(sqlite3* db, const char* table,
                                 std::initializer_list<const char*> columns);

// True when db holds table as a real table with every one of the columns; false when it holds
// nothing of that name. A view, a virtual table, or a column missing or generated fail, naming it.
StoreResult<bool> findTable(sqlite3* db, const char* table,
                            std::initializer_list<const char*> columns);

// The fields of the row being read, in the order of the pass's columns; valid only while the row
// is read.
class Row {
public:
    explicit Row(sqlite3_value** values) : values_(values) {}
    sqlite3_value* operator[](int column) const { return values_[column]; }

private:
    sqlite3_value** values_;
};

// One pass over the rows of a query: SELECT columns from.
struct Scan {
    // The columns read, as a select list, and what follows them: "FROM Places WHERE ...". The
    // query's own parameters start at ?2.
    std::string columns;
    std::string from;
    // What the rows are of, as the messages name it ("table Places"), and what a row is called.
    std::string source;
    const char* unit = "row";
    const char* units = "rows";
    // Whether a pass that finds no row is fine; else it fails, saying so.
    bool mayBeEmpty = false;
    std::function<void(sqlite3_stmt*)> bind = {};
    // For a pass whose rows' numbers mean nothing (a few rows found by an index): the name of the
    // current row, from its fields. A value too large to read is then in "a row of" the source.
    std::function<std::string(const Row&)> nameRow = {};
};

// Reads one row of the pass; returns what is wrong with it, if anything.
using RowReader = std::function<std::optional<std::string>(const Row&)>;

// Makes the pass under bounds, in one read transaction (the one open on db, else one of its own),
// giving each row to readRow; returns the rows read. Fails with one line: a row's fault as "row 3
// of table Places: fault", a value too large, too many rows, none, or the store's budget of steps
// spent. The connection's limit of a value's length is given back afterwards. The rows are read
// inside one step of SQLite, through the function that registerScans() gives db.
StoreResult<std::int64_t> scan(sqlite3* db, const Scan& scan, const Bounds& bounds,
                               const RowReader& readRow);

// Gives db the function through which scan() reads rows: where each row went out of SQLite and
// back in through a step of its own, a pass over a table of thousands cost a third more. Only a
// query of ours may call it, never the file's schema.
void registerScans(sqlite3* db);

// A capital letter and three digits.
bool isCadastralCode(std::string_view code);

// What is wrong with one text field, if anything: NULL, bytes, empty, longer than maxFieldBytes,
// not UTF-8, or holding a control character. The text begins with a space (" is NULL"), to follow
// the field's name.
std::optional<std::string> fieldFault(sqlite3_stmt* rows, int column, std::size_t maxFieldBytes);

// The same, for a field already read: its SQLite type and its text (empty for NULL).
std::optional<std::string> textFault(int type, std::string_view value, std::size_t maxFieldBytes);

// The field's text as SQLite gives it: empty for NULL, a number as SQLite writes it, bytes as
// they are.
std::string_view fieldText(sqlite3_stmt* rows, int column);
std::string_view fieldText(const Row& row, int column);

// A field's SQLite type, taken before its text (reading the text may convert the value), and its
// text as fieldText gives it; the text stays valid until the next step.
struct Field {
    int type = 0;
    std::string_view text;
};
Field readField(sqlite3_stmt* rows, int column);
Field readField(const Row& row, int column);

} // namespace larvanto::untrusted
