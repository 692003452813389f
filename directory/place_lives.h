#pragma once

#include "core/date_value.h"
#include "directory/municipality_store.h"
#include "directory/untrusted_table.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larvanto {

// The lives of the places in table Places of a directory file, read once into memory: for each
// cadastral code, the days on which the municipality or foreign state of that code existed. A row
// says that its place existed on day D when begin <= D < end: end is the first day on which it no
// longer existed (9999-12-31 while it still exists), as the archive the table comes from counts
// it; a code may have several rows. A code that no row names never existed.
class PlaceLives {
public:
    // Days as DayKey: begin <= day < end.
    struct Span {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        bool holds(std::int32_t day) const { return begin <= day && day < end; }
    };

    // The table is read as untrusted input, under these bounds and the store's; maxFieldBytes
    // bounds names and provinces, which records() alone reads.
    using Limits = untrusted::Bounds;

    // A row whole, for what shows places: text as UTF-8, days as DayKey.
    struct Record {
        std::string code;
        char kind = 'C'; // C a municipality, S a foreign state
        std::string name;
        std::string province;
        Span days;
    };

    // The rows of table Places of the given codes alone, or nothing when the directory has no
    // such table (a directory of one's own, or one made before it). Places must be a real table
    // with the six columns code, kind, name, province, begin and end, stored; of the rows of those
    // codes there may be at most maxRows, each with kind C or S, and begin and end as dates
    // YYYY-MM-DD, begin before end. Anything else fails with one line that names the code of the
    // row, or the table, and what is wrong. A code that is not a capital letter and three digits
    // is no code of the table. Names and provinces are not even read, as nothing here shows them;
    // through the index on code (PlacesByCode), when the file has it, no other row is read either.
    static StoreResult<std::optional<PlaceLives>> read(const MunicipalityStore& store,
                                                       const std::vector<std::u16string>& codes,
                                                       const Limits& limits = {});

    // Every row of table Places with its kind, name and province too, by code, then begin, or
    // nothing when there is no such table: the checks of read() on every row, which must hold
    // between one and maxRows, each with a code of a capital letter and three digits and a name
    // and a province each checked as the directory check wants every field (not NULL, text, not
    // empty, at most maxFieldBytes, UTF-8 without controls). A fault names the row by number.
    static StoreResult<std::optional<std::vector<Record>>> records(const MunicipalityStore& store,
                                                                   const Limits& limits);
    static StoreResult<std::optional<std::vector<Record>>> records(const MunicipalityStore& store) {
        return records(store, Limits{});
    }
    // A row as eachRecord hands it: the texts are valid only during the call.
    struct RecordView {
        std::string_view code;
        char kind = 'C';
        std::string_view name;
        std::string_view province;
        Span days;
    };
    // The same rows under the same checks, each handed to take as soon as it is checked, in the
    // table's order, not sorted; false when there is no such table. For a reader that keeps the
    // rows in a form of its own: the table is not held twice, nor each text copied twice. On a
    // failure some rows may have been taken.
    static StoreResult<bool> eachRecord(const MunicipalityStore& store, const Limits& limits,
                                        const std::function<void(const RecordView&)>& take);

    // The days of spans, in the fewest spans that hold them: apart from one another, by begin.
    static std::vector<Span> united(std::span<const Span> spans);
    // Whether one of spans as united() leaves them holds the day: a binary search, so that a
    // place of thousands of lives costs no more than one of a few.
    static bool holds(std::span<const Span> united, std::int32_t day) {
        // Most places have one life or two: a search would cost them more than it saves.
        if (united.size() <= 4) {
            return std::any_of(united.begin(), united.end(),
                               [day](const Span& span) { return span.holds(day); });
        }
        const auto after =
            std::upper_bound(united.begin(), united.end(), day,
                             [](std::int32_t d, const Span& span) { return d < span.begin; });
        return after != united.begin() && std::prev(after)->holds(day);
    }

    // Whether the place of code existed on that day.
    bool existed(std::u16string_view code, const DateValue& day) const;
    // The days of code, one span a row, by begin.
    std::span<const Span> spans(std::u16string_view code) const;
    // The rows read.
    std::size_t size() const { return codes_.size(); }

private:
    // 0 for a text that is no cadastral code.
    static std::uint32_t codeKey(std::u16string_view code);

    // One entry a row, by code, then begin; kept apart so that the search reads codes only.
    std::vector<std::uint32_t> codes_;
    std::vector<Span> spans_;
};

} // namespace larvanto
