#include "directory/place_lives.h"

#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <utility>

namespace larvanto {

namespace {

using namespace untrusted;

constexpr std::array<const char*, 6> columns = {"code", "kind", "name", "province", "begin", "end"};
// The columns read, in the query's order.
constexpr std::array<const char*, 4> read = {"code", "kind", "begin", "end"};
enum Column { Code, Kind, Begin, End };

struct Row {
    std::uint32_t code = 0;
    PlaceLives::Span days;
};

// A cadastral code as one number that orders as the codes do.
std::uint32_t packedCode(std::string_view code) {
    std::uint32_t key = 0;
    for (const char c : code) {
        key = (key << 8) | static_cast<unsigned char>(c);
    }
    return key;
}

std::string rowName(std::int64_t row) {
    return "row " + std::to_string(row) + " of table Places";
}

bool isCadastralCode(std::string_view code) {
    return code.size() == 4 && code[0] >= 'A' && code[0] <= 'Z' &&
           std::all_of(code.begin() + 1, code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What is wrong with a field whose text has not the form it must have. A NULL is read as no text
// and keeps its type; of other values only the text counts.
std::string formFault(sqlite3_stmt* rows, Column column, const char* form) {
    std::string fault = read[column];
    fault += sqlite3_column_type(rows, column) == SQLITE_NULL ? std::string(" is NULL")
                                                              : std::string(" is not ") + form;
    return fault;
}

// The fault of one row, or nothing; the row is then in place. Every field read has a strict form
// of a few ASCII characters, so a text of that form is valid UTF-8 without controls, and a value
// of another type (NULL, a number, bytes) reads as text of another form, or as the very text it
// holds. The table has thousands of rows, read before the first person: each field is read from
// SQLite once.
std::optional<std::string> readRow(sqlite3_stmt* rows, Row& place) {
    std::array<std::string_view, read.size()> fields;
    for (std::size_t column = 0; column < read.size(); ++column) {
        fields[column] = fieldText(rows, static_cast<int>(column));
    }
    if (!isCadastralCode(fields[Code])) {
        return formFault(rows, Code, "a capital letter and three digits");
    }
    if (fields[Kind] != "C" && fields[Kind] != "S") {
        return formFault(rows, Kind, "C or S");
    }
    const auto begin = ReadIsoDate(fields[Begin]);
    if (!begin) {
        return formFault(rows, Begin, "a date YYYY-MM-DD");
    }
    const auto end = ReadIsoDate(fields[End]);
    if (!end) {
        return formFault(rows, End, "a date YYYY-MM-DD");
    }
    if (DayKey(*end) <= DayKey(*begin)) {
        return "end is not after begin";
    }
    place.code = packedCode(fields[Code]);
    place.days = {DayKey(*begin), DayKey(*end)};
    return std::nullopt;
}

StoreResult<std::vector<Row>> readRows(sqlite3* db, const PlaceLives::Limits& limits,
                                       const DeadlineGuard& deadline) {
    Statement rows(db, "SELECT code, kind, \"begin\", \"end\" FROM Places LIMIT ?1");
    if (!rows.prepared()) {
        return rows.error();
    }
    sqlite3_bind_int64(rows.get(), 1, limits.maxRows + 1);
    std::vector<Row> places;
    std::int64_t row = 0;
    for (;;) {
        const int stepped = rows.step();
        if (stepped == SQLITE_DONE) {
            break;
        }
        ++row;
        if (stepped == SQLITE_TOOBIG) {
            return unfit(rowName(row) + " holds a value larger than " +
                         std::to_string(limits.maxValueBytes) + " bytes");
        }
        if (stepped != SQLITE_ROW) {
            return rows.error();
        }
        if (row > limits.maxRows) {
            return unfit("table Places holds more than " + std::to_string(limits.maxRows) +
                         " rows");
        }
        if (row % 256 == 0 && deadline.passed()) {
            return StoreError{SQLITE_INTERRUPT, "interrupted"};
        }
        Row& place = places.emplace_back();
        if (const auto fault = readRow(rows.get(), place)) {
            return unfit(rowName(row) + ": " + *fault);
        }
    }
    if (places.empty()) {
        return unfit("table Places holds no rows");
    }
    return places;
}

constexpr int ScanCachePages = 16;

int cacheSize(sqlite3* db) {
    Statement pragma(db, "PRAGMA cache_size");
    return pragma.prepared() && pragma.step() == SQLITE_ROW ? sqlite3_column_int(pragma.get(), 0)
                                                            : -2000;
}

void setCacheSize(sqlite3* db, int size) {
    const std::string sql = "PRAGMA cache_size = " + std::to_string(size);
    Statement pragma(db, sql.c_str());
    if (pragma.prepared()) {
        pragma.step();
    }
}

} // namespace

std::uint32_t PlaceLives::codeKey(std::u16string_view code) {
    if (code.size() != 4) {
        return 0;
    }
    std::string ascii;
    for (const char16_t c : code) {
        if (c == 0 || c > 0x7F) {
            return 0;
        }
        ascii += static_cast<char>(c);
    }
    return packedCode(ascii);
}

StoreResult<std::optional<PlaceLives>> PlaceLives::read(const MunicipalityStore& store,
                                                        const Limits& limits) {
    sqlite3* db = store.connection_.get();
    if (!db) {
        return StoreError{SQLITE_MISUSE, "database is not open"};
    }
    auto kind = tableKind(db, "Places");
    if (!kind) {
        return kind.error();
    }
    switch (kind.value()) {
    case TableKind::Missing:
        return std::optional<PlaceLives>{};
    case TableKind::View:
        return unfit("Places is a view, not a table");
    case TableKind::Virtual:
        return unfit("Places is a virtual table, not a table");
    case TableKind::Table:
        break;
    }
    if (auto found = requireColumns(
            db, "Places", {columns[0], columns[1], columns[2], columns[3], columns[4], columns[5]});
        !found) {
        return found.error();
    }

    // A value past the limit fails with SQLITE_TOOBIG before it is loaded; the type-ahead's reads
    // get the connection's own limit back.
    const int lengthBefore = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
    // The scan reads each page once: a few pages of cache, used again and again, spare the
    // memory (and its first touch) of a cache the size of the table.
    const int cacheBefore = cacheSize(db);
    setCacheSize(db, ScanCachePages);
    StoreResult<std::vector<Row>> rows = [&] {
        const DeadlineGuard guard(db, limits.timeLimit);
        return readRows(db, limits, guard);
    }();
    setCacheSize(db, cacheBefore);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthBefore);
    if (!rows) {
        if (rows.error().number == SQLITE_INTERRUPT) {
            return unfit("reading table Places took longer than " +
                         std::to_string(limits.timeLimit.count()) + " ms");
        }
        return rows.error();
    }

    std::vector<Row>& read = rows.value();
    const auto byCodeThenBegin = [](const Row& a, const Row& b) {
        return std::pair(a.code, a.days.begin) < std::pair(b.code, b.days.begin);
    };
    if (!std::is_sorted(read.begin(), read.end(), byCodeThenBegin)) {
        std::stable_sort(read.begin(), read.end(), byCodeThenBegin);
    }
    PlaceLives lives;
    lives.codes_.reserve(read.size());
    lives.spans_.reserve(read.size());
    for (const Row& row : read) {
        lives.codes_.push_back(row.code);
        lives.spans_.push_back(row.days);
    }
    return std::optional<PlaceLives>(std::move(lives));
}

std::span<const PlaceLives::Span> PlaceLives::spans(std::u16string_view code) const {
    const std::uint32_t key = codeKey(code);
    if (key == 0) {
        return {};
    }
    const auto [first, last] = std::equal_range(codes_.begin(), codes_.end(), key);
    return std::span<const Span>(spans_).subspan(static_cast<std::size_t>(first - codes_.begin()),
                                                 static_cast<std::size_t>(last - first));
}

bool PlaceLives::existed(std::u16string_view code, const DateValue& day) const {
    const std::int32_t key = DayKey(day);
    const auto lives = spans(code);
    return std::any_of(lives.begin(), lives.end(),
                       [key](const Span& span) { return span.holds(key); });
}

} // namespace larvanto
