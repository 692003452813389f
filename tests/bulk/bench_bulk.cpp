#include "bulk/person_format.h"
#include "bulk/person_stream.h"
#include "bulk/unique_codes.h"
#include "generator/birthplace_source.h"
#include "generator/italy_source.h"

#include "core/civil_days.h"
#include "generator/italy_shares.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

constexpr DateValue DefectDay{2027, 1, 4};

// Persons a second made in bulk as CSV and written to /dev/null, with J threads making blocks
// and this one writing them: the program's own path after start-up. Each iteration makes eight
// blocks a thread, further along the same sequence.
// With defects, a tenth of the rows carry one, as --defects 10 makes them.
void bulkCsv(benchmark::State& state, bool unique, bool defects = false) {
    std::vector<larvanto::PlaceLives::Record> places;
    auto loaded = loadBirthplaces(LARVANTO_DIRECTORY_FILE, defects ? &places : nullptr);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        state.SkipWithError(error->c_str());
        return;
    }
    const BirthplaceTable& birthplaces = std::get<BirthplaceTable>(loaded);
    const PersonFormatter formatter(OutputFormat::Csv, birthplaces, defects ? &places : nullptr);
    const DefectPlaces defectPlaces = DefectPlaces::fromRecords(places, DefectDay);
    const RowDefects rowDefects(20240611, ShareScale / 10, defectPlaces, DefectDay);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    const int jobs = static_cast<int>(state.range(0));
    const std::uint64_t persons = std::uint64_t(jobs) * 8 * 4096;
    // One set for the whole benchmark, as for one run of about as many persons as it makes in a
    // second. Its first writes to each page of the set are part of the figure, as in a run.
    std::optional<UniqueCodes> codes;
    if (unique)
        codes.emplace(std::get<UniqueCodes>(UniqueCodes::forRun(1'000'000)));
    std::uint64_t skip = 0;
    for (auto _ : state) {
        const bool complete =
            streamPersons(
                {20240611, skip, persons}, birthplaces, formatter, jobs,
                [sink](std::uint64_t, std::string_view bytes) {
                    return write(sink, bytes.data(), bytes.size()) == ssize_t(bytes.size());
                },
                codes ? &*codes : nullptr, defects ? &rowDefects : nullptr)
                .complete;
        if (!complete) {
            state.SkipWithError("a write to /dev/null failed");
            break;
        }
        skip += persons;
    }
    close(sink);
    state.SetItemsProcessed(static_cast<std::int64_t>(skip));
    state.counters["jobs"] = jobs;
}

void BM_BulkCsv(benchmark::State& state) {
    bulkCsv(state, false);
}

// The same with --unique: the writing thread gives every code to the set.
void BM_BulkCsvUnique(benchmark::State& state) {
    bulkCsv(state, true);
}

// The same with --defects 10.
void BM_BulkCsvDefects(benchmark::State& state) {
    bulkCsv(state, false, true);
}

BENCHMARK(BM_BulkCsv)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("jobs")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkCsvUnique)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("jobs")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkCsvDefects)->Arg(1)->ArgName("jobs")->UseRealTime()->Unit(benchmark::kMillisecond);

// The same for the population italy, at its default shares and ages, on a fixed today; with the
// range's second number 1, every column of --fields all.
void BM_ItalyCsv(benchmark::State& state) {
    ItalySettings settings;
    settings.abroad = defaultItalyShares().abroad;
    settings.abroadByAge = true;
    settings.sameRegion = defaultItalyShares().sameRegion;
    settings.births.firstDay = DaysFromCivil(1900, 1, 1);
    settings.births.today = settings.births.lastDay = DaysFromCivil(2027, 1, 4);
    auto loaded = loadItaly(LARVANTO_DIRECTORY_FILE, settings);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        state.SkipWithError(error->c_str());
        return;
    }
    const ItalyTables& tables = std::get<ItalyTables>(loaded);
    const ItalyFormatter formatter(OutputFormat::Csv, tables);
    const IdentityMaker identity(20240611, 1, {2027, 1, 4});
    const auto all = std::get<std::vector<Field>>(parseFieldList("all"));
    const FieldFormatter fields(OutputFormat::Csv, all, tables, identity);
    const bool allFields = state.range(1) == 1;
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    const int jobs = static_cast<int>(state.range(0));
    const std::uint64_t persons = std::uint64_t(jobs) * 8 * 4096;
    std::uint64_t skip = 0;
    for (auto _ : state) {
        const auto toSink = [sink](std::uint64_t, std::string_view bytes) {
            return write(sink, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        };
        const PersonRange range{20240611, skip, persons};
        const bool complete = (allFields ? streamPersons(range, tables, fields, jobs, toSink)
                                         : streamPersons(range, tables, formatter, jobs, toSink))
                                  .complete;
        if (!complete) {
            state.SkipWithError("a write to /dev/null failed");
            break;
        }
        skip += persons;
    }
    close(sink);
    state.SetItemsProcessed(static_cast<std::int64_t>(skip));
    state.counters["jobs"] = jobs;
}

BENCHMARK(BM_ItalyCsv)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1})
    ->ArgNames({"jobs", "all_fields"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
