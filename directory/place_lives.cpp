#include "directory/place_lives.h"

#include "directory/untrusted_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <utility>

namespace larvanto {

namespace {

using namespace untrusted;

constexpr std::array<const char*, 6> columns = {"code",     "kind",  "name",
                                                "province", "begin", "end"};
enum Column { Code, Kind, Name, Province, Begin, End };

std::string rowName(std::int64_t row) {
    return "row " + std::to_string(row) + " of table Places";
}

std::string_view textOf(sqlite3_stmt* rows, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
    return {text ? text : "", text ? static_cast<std::size_t>(sqlite3_column_bytes(rows, column))
                                   : 0};
}

std::u16string text16Of(sqlite3_stmt* rows, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(rows, column));
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes16(rows, column));
    return text ? std::u16string(text, bytes / sizeof(char16_t)) : std::u16string();
}

bool isCadastralCode(std::string_view code) {
    return code.size() == 4 && code[0] >= 'A' && code[0] <= 'Z' &&
           std::all_of(code.begin() + 1, code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fault of one row, or nothing; the row is then in place.
std::optional<std::string> readRow(sqlite3_stmt* rows, std::size_t maxFieldBytes,
                                   PlaceLives::Place& place) {
    for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
        if (const auto fault = fieldFault(rows, column, maxFieldBytes)) {
            return columns[static_cast<std::size_t>(column)] + *fault;
        }
    }
    if (!isCadastralCode(textOf(rows, Code))) {
        return "code is not a capital letter and three digits";
    }
    const std::string_view kind = textOf(rows, Kind);
    if (kind != "C" && kind != "S") {
        return "kind is neither C nor S";
    }
    const auto begin = ReadIsoDate(textOf(rows, Begin));
    if (!begin) {
        return "begin is not a date YYYY-MM-DD";
    }
    const auto end = ReadIsoDate(textOf(rows, End));
    if (!end) {
        return "end is not a date YYYY-MM-DD";
    }
    if (DayKey(*end) <= DayKey(*begin)) {
        return "end is not after begin";
    }
    place.code = text16Of(rows, Code);
    place.kind = static_cast<char16_t>(kind[0]);
    place.name = text16Of(rows, Name);
    place.province = text16Of(rows, Province);
    place.begin = *begin;
    place.end = *end;
    return std::nullopt;
}

StoreResult<std::vector<PlaceLives::Place>> readRows(sqlite3* db, const PlaceLives::Limits& limits,
                                                     const DeadlineGuard& deadline) {
    Statement rows(db, "SELECT code, kind, name, province, \"begin\", \"end\" FROM Places LIMIT ?1");
    if (!rows.prepared()) {
        return rows.error();
    }
    sqlite3_bind_int64(rows.get(), 1, limits.maxRows + 1);
    std::vector<PlaceLives::Place> places;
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
        PlaceLives::Place& place = places.emplace_back();
        if (const auto fault = readRow(rows.get(), limits.maxFieldBytes, place)) {
            return unfit(rowName(row) + ": " + *fault);
        }
    }
    if (places.empty()) {
        return unfit("table Places holds no rows");
    }
    return places;
}

} // namespace

std::uint32_t PlaceLives::codeKey(std::u16string_view code) {
    if (code.size() != 4) {
        return 0;
    }
    std::uint32_t key = 0;
    for (const char16_t c : code) {
        if (c == 0 || c > 0x7F) {
            return 0;
        }
        key = (key << 8) | c;
    }
    return key;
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
    if (auto found = requireColumns(db, "Places",
                                    {columns[0], columns[1], columns[2], columns[3], columns[4],
                                     columns[5]});
        !found) {
        return found.error();
    }

    // A value past the limit fails with SQLITE_TOOBIG before it is loaded; the type-ahead's reads
    // get the connection's own limit back.
    const int lengthBefore = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
    StoreResult<std::vector<Place>> rows = [&] {
        const DeadlineGuard guard(db, limits.timeLimit);
        return readRows(db, limits, guard);
    }();
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthBefore);
    if (!rows) {
        if (rows.error().number == SQLITE_INTERRUPT) {
            return unfit("reading table Places took longer than " +
                         std::to_string(limits.timeLimit.count()) + " ms");
        }
        return rows.error();
    }

    PlaceLives lives;
    lives.places_ = std::move(rows).value();
    // Every code is a capital letter and three digits: their keys order as the codes do.
    const auto byCodeThenBegin = [](const Place& a, const Place& b) {
        return std::pair(codeKey(a.code), DayKey(a.begin)) <
               std::pair(codeKey(b.code), DayKey(b.begin));
    };
    if (!std::is_sorted(lives.places_.begin(), lives.places_.end(), byCodeThenBegin)) {
        std::stable_sort(lives.places_.begin(), lives.places_.end(), byCodeThenBegin);
    }
    lives.codes_.reserve(lives.places_.size());
    lives.spans_.reserve(lives.places_.size());
    for (const Place& place : lives.places_) {
        lives.codes_.push_back(codeKey(place.code));
        lives.spans_.push_back({DayKey(place.begin), DayKey(place.end)});
    }
    return std::optional<PlaceLives>(std::move(lives));
}

std::span<const PlaceLives::Span> PlaceLives::spans(std::u16string_view code) const {
    const std::uint32_t key = codeKey(code);
    if (key == 0) {
        return {};
    }
    const auto [first, last] = std::equal_range(codes_.begin(), codes_.end(), key);
    return std::span<const Span>(spans_).subspan(
        static_cast<std::size_t>(first - codes_.begin()), static_cast<std::size_t>(last - first));
}

bool PlaceLives::existed(std::u16string_view code, const DateValue& day) const {
    const std::int32_t key = DayKey(day);
    const auto lives = spans(code);
    return std::any_of(lives.begin(), lives.end(), [key](const Span& span) {
        return span.holds(key);
    });
}

} // namespace larvanto
