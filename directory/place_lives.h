#pragma once

#include "core/date_value.h"
#include "directory/municipality_store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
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

    // The table is read as untrusted input, under these bounds.
    struct Limits {
        std::int64_t maxRows = 100'000;
        int maxValueBytes = 1 << 20;
        std::chrono::milliseconds timeLimit{1000};
    };

    // Every row of table Places, or nothing when the directory has no such table (a directory of
    // one's own, or one made before it). Places must be a real table with the six columns code,
    // kind, name, province, begin and end, and hold between one and maxRows rows, each with a
    // code of a capital letter and three digits, kind C or S, and begin and end as dates
    // YYYY-MM-DD, begin before end. Anything else fails with one line that names the row, or the
    // table, and what is wrong. Of each row only the code and the days are kept; names and
    // provinces are not even read, as nothing here shows them.
    static StoreResult<std::optional<PlaceLives>> read(const MunicipalityStore& store,
                                                       const Limits& limits);
    static StoreResult<std::optional<PlaceLives>> read(const MunicipalityStore& store) {
        return read(store, Limits{});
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
