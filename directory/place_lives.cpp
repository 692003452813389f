#include "directory/place_lives.h"

#include "core/utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace larvanto {

namespace {

using namespace untrusted;

constexpr const char* Table = "Places";
// The columns read, in the queries' order; records() reads name and province after them.
constexpr std::array<const char*, 4> read = {"code", "kind", "begin", "end"};
enum Column { Code, Kind, Begin, End, Name, Province };
constexpr const char* LivesColumns = "code, kind, \"begin\", \"end\"";

// A row of the table as the lives keep it.
struct Life {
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

std::string unpackedCode(std::uint32_t code) {
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
            static_cast<char>(code >> 8), static_cast<char>(code)};
}

// What is wrong with a field whose text has not the form it must have. A NULL is read as no text
// and keeps its type; of other values only the text counts.
std::string formFault(const untrusted::Row& rows, Column column, const char* form) {
    std::string fault = read[column];
    fault += sqlite3_value_type(rows[column]) == SQLITE_NULL ? std::string(" is NULL")
                                                             : std::string(" is not ") + form;
    return fault;
}

// The fault of one row, or nothing; the row is then in place. Every field read has a strict form
// of a few ASCII characters, so a text of that form is valid UTF-8 without controls, and a value
// of another type (NULL, a number, bytes) reads as text of another form, or as the very text it
// holds. The table has thousands of rows, read before the first person: each field is read from
// SQLite once.
using Fields = std::array<std::string_view, read.size()>;

std::optional<std::string> readRow(const untrusted::Row& rows, Life& place, Fields& fields) {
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

std::optional<std::string> readRow(const untrusted::Row& rows, Life& place) {
    Fields fields;
    return readRow(rows, place, fields);
}

bool byCodeThenBegin(const Life& a, const Life& b) {
    return std::pair(a.code, a.days.begin) < std::pair(b.code, b.days.begin);
}

// Fails unless Places is fit to read; false when there is none.
StoreResult<bool> findPlaces(sqlite3* db) {
    if (!db) {
        return StoreError{SQLITE_MISUSE, "database is not open"};
    }
    return findTable(db, Table, {"code", "kind", "name", "province", "begin", "end"});
}

// The codes sought, packed, once each; texts of no cadastral code are left out.
std::vector<std::uint32_t> packedCodes(const std::vector<std::u16string>& codes) {
    std::vector<std::uint32_t> packed;
    for (const std::u16string& code : codes) {
        const std::string text = toUtf8(code);
        if (isCadastralCode(text)) {
            packed.push_back(packedCode(text));
        }
    }
    std::sort(packed.begin(), packed.end());
    packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
    return packed;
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
                                                        const std::vector<std::u16string>& codes,
                                                        const Limits& limits) {
    sqlite3* db = store.connection_.get();
    auto found = findPlaces(db);
    if (!found) {
        return found.error();
    }
    if (!found.value()) {
        return std::optional<PlaceLives>{};
    }
    const std::vector<std::uint32_t> sought = packedCodes(codes);
    std::vector<Life> rows;
    if (!sought.empty()) {
        Scan scan{LivesColumns, "FROM Places WHERE code IN (", "table Places"};
        for (std::size_t i = 0; i < sought.size(); ++i) {
            scan.from += (i == 0 ? "?" : ", ?") + std::to_string(i + 2);
        }
        scan.from += ")";
        scan.mayBeEmpty = true;
        scan.bind = [&sought](sqlite3_stmt* query) {
            for (std::size_t i = 0; i < sought.size(); ++i) {
                const std::string code = unpackedCode(sought[i]);
                sqlite3_bind_text(query, static_cast<int>(i + 2), code.data(),
                                  static_cast<int>(code.size()), SQLITE_TRANSIENT);
            }
        };
        // The query matched the code, so it is the row's name.
        scan.nameRow = [](const untrusted::Row& row) {
            return "a row of code " + std::string(fieldText(row, Code)) + " of table Places";
        };
        auto read = untrusted::scan(db, scan, limits, [&rows](const untrusted::Row& row) {
            return readRow(row, rows.emplace_back());
        });
        if (!read) {
            return read.error();
        }
    }
    if (!std::is_sorted(rows.begin(), rows.end(), byCodeThenBegin)) {
        std::stable_sort(rows.begin(), rows.end(), byCodeThenBegin);
    }
    PlaceLives lives;
    lives.codes_.reserve(rows.size());
    lives.spans_.reserve(rows.size());
    for (const Life& row : rows) {
        lives.codes_.push_back(row.code);
        lives.spans_.push_back(row.days);
    }
    return std::optional<PlaceLives>(std::move(lives));
}

StoreResult<bool> PlaceLives::eachRecord(const MunicipalityStore& store, const Limits& limits,
                                         const std::function<void(const RecordView&)>& take) {
    sqlite3* db = store.connection_.get();
    auto found = findPlaces(db);
    if (!found) {
        return found.error();
    }
    if (!found.value()) {
        return false;
    }
    auto read = scan(
        db, {std::string(LivesColumns) + ", name, province", "FROM Places", "table Places"}, limits,
        [&](const untrusted::Row& row) -> std::optional<std::string> {
            Life place;
            Fields fields;
            if (auto fault = readRow(row, place, fields)) {
                return fault;
            }
            // Each field is read once: the texts stay valid until the next step.
            std::array<std::string_view, 2> texts;
            for (const Column column : {Name, Province}) {
                const Field field = readField(row, column);
                texts[column == Name ? 0 : 1] = field.text;
                if (const auto fault = textFault(field.type, field.text, limits.maxFieldBytes)) {
                    return (column == Name ? "name" : "province") + *fault;
                }
            }
            take({fields[Code], fields[Kind][0], texts[0], texts[1], place.days});
            return std::nullopt;
        });
    if (!read) {
        return read.error();
    }
    return true;
}

StoreResult<std::optional<std::vector<PlaceLives::Record>>>
PlaceLives::records(const MunicipalityStore& store, const Limits& limits) {
    std::vector<Record> records;
    // Room for a table the size of the shipped one, which is only taken as it is written.
    records.reserve(static_cast<std::size_t>(std::min<std::int64_t>(limits.maxRows, 16384)));
    auto read = eachRecord(store, limits, [&records](const RecordView& row) {
        records.push_back({std::string(row.code), row.kind, std::string(row.name),
                           std::string(row.province), row.days});
    });
    if (!read) {
        return read.error();
    }
    if (!read.value()) {
        return std::optional<std::vector<Record>>{};
    }
    const auto byCode = [](const Record& a, const Record& b) {
        return std::tie(a.code, a.days.begin) < std::tie(b.code, b.days.begin);
    };
    if (!std::is_sorted(records.begin(), records.end(), byCode)) {
        std::stable_sort(records.begin(), records.end(), byCode);
    }
    return std::optional<std::vector<Record>>(std::move(records));
}

std::vector<PlaceLives::Span> PlaceLives::united(std::span<const Span> spans) {
    std::vector<Span> sorted(spans.begin(), spans.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> apart;
    for (const Span& span : sorted) {
        if (!apart.empty() && span.begin <= apart.back().end) {
            apart.back().end = std::max(apart.back().end, span.end);
        } else {
            apart.push_back(span);
        }
    }
    return apart;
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
