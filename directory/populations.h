#pragma once

#include "directory/municipality_store.h"
#include "directory/untrusted_table.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larvanto {

// The resident population of each municipality by cadastral code, from table Populations of a
// directory file (columns code and population), read once into memory as untrusted input.
class Populations {
public:
    static constexpr std::int64_t MaxPopulation = 100'000'000;

    using Limits = untrusted::Bounds;

    // Nothing when the directory has no such table. Populations must be a real table with the
    // columns code and population and hold between one and maxRows rows, each a code of a capital
    // letter and three digits, given once, and a whole number from 0 to MaxPopulation, not all of
    // them 0. Anything else fails with one line that names the row, or the table, and what is
    // wrong.
    static StoreResult<std::optional<Populations>> read(const MunicipalityStore& store,
                                                        const Limits& limits);
    static StoreResult<std::optional<Populations>> read(const MunicipalityStore& store) {
        return read(store, Limits{});
    }

    // Today's name of each municipality of table Comuni by its cadastral code (UTF-8), in the
    // table's order: the columns COMU_COD and COMU_DESCR alone, each field checked as the
    // directory check wants it (DirectoryAudit), under the same bounds.
    struct TodaysName {
        std::string code;
        std::string name;
    };
    static StoreResult<std::vector<TodaysName>> todaysNames(const MunicipalityStore& store,
                                                            const Limits& limits);
    static StoreResult<std::vector<TodaysName>> todaysNames(const MunicipalityStore& store) {
        return todaysNames(store, Limits{});
    }

    // The same row by row, each field checked as todaysNames checks it, without keeping the table:
    // the texts given to take are valid only during the call.
    using TodaysNameTaker = std::function<void(std::string_view code, std::string_view name)>;
    static StoreResult<void> eachTodaysName(const MunicipalityStore& store, const Limits& limits,
                                            const TodaysNameTaker& take);

    std::optional<std::uint32_t> of(std::string_view code) const;

    // of() for codes asked mostly in their order, as places sorted by code ask them: each in
    // constant time, where a search of thousands of figures for each place costs more than
    // reading them. A code before the last one asked is searched for.
    class InOrder {
    public:
        explicit InOrder(const Populations& populations) : populations_(populations) {}
        std::optional<std::uint32_t> of(std::string_view code);

    private:
        const Populations& populations_;
        std::size_t next_ = 0;
    };

    // The middle figure; of an even number of them, the mean of the two middle ones, rounded down.
    std::uint32_t median() const { return median_; }
    std::size_t size() const { return figures_.size(); }

private:
    struct Figure {
        std::uint32_t code; // the four units, one byte each
        std::uint32_t population;
    };
    std::vector<Figure> figures_; // by code
    std::uint32_t median_ = 0;
};

} // namespace larvanto
