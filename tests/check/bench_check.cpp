#include "bulk/person_format.h"
#include "bulk/person_stream.h"
#include "check/code_check.h"
#include "directory/check_places.h"
#include "generator/birthplace_source.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Codes a second read back and written as tsv records, from the shipped directory's places: the
// program's own path after start-up, without reading and writing the bytes. The codes are those
// of 100,000 persons of one seed, an omocode of each fifth.
void BM_CheckCodes(benchmark::State& state) {
    auto places = CheckPlaces::load(LARVANTO_DIRECTORY_FILE);
    auto birthplaces = loadBirthplaces(LARVANTO_DIRECTORY_FILE);
    if (!std::holds_alternative<CheckPlaces>(places) ||
        !std::holds_alternative<BirthplaceTable>(birthplaces)) {
        state.SkipWithError("the directory file cannot be used");
        return;
    }
    const PersonFormatter formatter(OutputFormat::Tsv, std::get<BirthplaceTable>(birthplaces));
    std::vector<std::string> codes;
    streamPersons({42, 0, 100'000}, std::get<BirthplaceTable>(birthplaces), formatter, 1,
                  [&](std::uint64_t, std::string_view bytes) {
                      for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;
                           bytes.remove_prefix(end + 1))
                          codes.emplace_back(bytes.substr(end - 16, 16));
                      return true;
                  });
    for (std::size_t i = 0; i < codes.size(); i += 5)
        codes[i][14] = "LMNPQRSTUV"[codes[i][14] - '0'];

    const CheckPlaces& register_ = std::get<CheckPlaces>(places);
    CheckWriter writer(OutputFormat::Tsv);
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& code = codes[i];
        writer.record(out, code, checkTaxCode(code, {2026, 6, 15}, register_));
        if (out.size() > (1 << 20))
            out.clear();
        i = i + 1 == codes.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_CheckCodes);

} // namespace

BENCHMARK_MAIN();
