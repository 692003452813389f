#include "directory/municipality_store.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using larvanto::MunicipalityCursor;
using larvanto::MunicipalityStore;

std::u16string ToU(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The letters the type-ahead is fed: every two-letter key over them.
std::vector<std::u16string> TwoLetterKeys() {
    constexpr std::u16string_view letters = u"abcdefghilmnopqrstuvz";
    std::vector<std::u16string> keys;
    for (const char16_t first : letters) {
        for (const char16_t second : letters) {
            keys.push_back({first, second});
        }
    }
    return keys;
}

// A press looks up about six texts (2.79 generations of two letters each, on the shipped
// directory) in one read transaction, which ends when the press comes to rest.
constexpr std::int64_t LookupsPerPress = 6;

// One lookup as a key release does it: seek, found test, the three field reads; every
// lookupsPerTransaction lookups the read transaction ends, as a press does at rest.
void lookups(benchmark::State& state, std::int64_t lookupsPerTransaction) {
    auto db = MunicipalityStore::open(ToU(LARVANTO_DIRECTORY_FILE));
    if (!db) {
        state.SkipWithError(db.error().description.c_str());
        return;
    }
    auto cursor = db.value().openCursor(u"Comuni");
    if (!cursor) {
        state.SkipWithError(cursor.error().description.c_str());
        return;
    }
    MunicipalityCursor Comuni = std::move(cursor).value();
    if (auto indexed = Comuni.setIndex(u"COMUNI2L"); !indexed) {
        state.SkipWithError(indexed.error().description.c_str());
        return;
    }

    const std::vector<std::u16string> keys = TwoLetterKeys();
    std::size_t next = 0;
    std::size_t found = 0;
    std::int64_t inTransaction = 0;
    for (auto _ : state) {
        const auto sought = Comuni.seek(u">=", keys[next]);
        benchmark::DoNotOptimize(sought.ok());
        if (!Comuni.eof() && !Comuni.noMatch()) {
            auto name = Comuni.field(u"COMU_DESCR");
            auto province = Comuni.field(u"COMU_PROV");
            auto code = Comuni.field(u"COMU_COD");
            benchmark::DoNotOptimize(name.value().data());
            benchmark::DoNotOptimize(province.value().data());
            benchmark::DoNotOptimize(code.value().data());
            ++found;
        }
        if (++inTransaction == lookupsPerTransaction) {
            Comuni.endReadTransaction();
            inTransaction = 0;
        }
        benchmark::ClobberMemory();
        next = (next + 1) % keys.size();
    }
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void BM_Lookup(benchmark::State& state) {
    lookups(state, LookupsPerPress);
}
BENCHMARK(BM_Lookup);

// A key the user releases in the box at rest: a read transaction of its own.
void BM_LookupAlone(benchmark::State& state) {
    lookups(state, 1);
}
BENCHMARK(BM_LookupAlone);

} // namespace

BENCHMARK_MAIN();
