#include "directory/municipality_store.h"

#include <benchmark/benchmark.h>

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

// One lookup as a key release does it: seek, found test, the three field reads.
void BM_Lookup(benchmark::State& state) {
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
        benchmark::ClobberMemory();
        next = (next + 1) % keys.size();
    }
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Lookup);

} // namespace

BENCHMARK_MAIN();
