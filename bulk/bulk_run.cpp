#include "bulk/bulk_run.h"

#include "bulk/person_format.h"
#include "bulk/person_stream.h"
#include "core/civil_days.h"
#include "generator/birthplace_source.h"
#include "generator/italy_settings.h"
#include "generator/italy_shares.h"
#include "generator/italy_source.h"
#include "generator/run_day.h"
#include "output/progress_line.h"
#include "output/read_files.h"
#include "output/run_output.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

std::uint64_t systemSeed() {
    std::uint64_t seed = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&seed);
    std::size_t got = 0;
    while (got < sizeof seed) {
        const ssize_t read = getrandom(bytes + got, sizeof seed - got, 0);
        if (read > 0)
            got += static_cast<std::size_t>(read);
        else if (errno != EINTR)
            break;
    }
    return seed;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "larvanto: %s\n", message.c_str());
    return 1;
}

ItalySettings italySettingsOf(const BulkOptions& options, const DateValue& today) {
    ItalyChoices choices;
    choices.sex = options.sex;
    if (options.born) {
        choices.bornFrom = options.born->from;
        choices.bornTo = options.born->to;
    }
    if (options.age) {
        choices.youngest = options.age->youngest;
        choices.oldest = options.age->oldest;
    }
    choices.abroad = options.abroad;
    return italySettings(choices, today);
}

// Writes the run's prologue, the rows stream() hands to its writer, then the epilogue, to the
// output the options name; returns the exit status. With --unique, the run's set of codes is
// made first, so a run it cannot hold is refused before anything is written.
int writeRun(const BulkOptions& options, const std::string& prologue, const std::string& epilogue,
             const std::function<TasksEnd(const WriteBytes&, UniqueCodes*)>& stream) {
    std::optional<UniqueCodes> unique;
    if (options.unique) {
        auto made = UniqueCodes::forRun(options.count);
        if (const auto* error = std::get_if<std::string>(&made))
            return fail(*error);
        unique.emplace(std::move(std::get<UniqueCodes>(made)));
    }

    auto opened = openRunOutput(options.output);
    if (const auto* error = std::get_if<std::string>(&opened))
        return fail(*error);
    OutputTarget& target = std::get<OutputTarget>(opened);

    ProgressLine progress(options.count, ProgressLine::wanted(target.fd()));
    // The prologue goes with the first persons: a run that fails before them writes nothing.
    int writeError = 0;
    bool begun = false;
    const auto begin = [&] {
        begun = true;
        writeError = target.write(prologue);
        return writeError == 0;
    };
    const TasksEnd end = stream(
        [&](std::uint64_t done, std::string_view bytes) {
            if (!begun && !begin())
                return false;
            writeError = target.write(bytes);
            progress.update(done);
            return writeError == 0;
        },
        unique ? &*unique : nullptr);
    const bool uniqueFailed = unique && !unique->failure().empty();
    const bool failed = uniqueFailed || !end.failure.empty();
    if (writeError == 0 && !failed && (begun || begin()))
        writeError = target.write(epilogue);
    progress.finish();

    const std::string closed = closeRunOutput(target, options.output, writeError, !failed);
    if (!end.failure.empty())
        return fail(end.failure);
    if (uniqueFailed)
        return fail(unique->failure());
    return closed.empty() ? 0 : fail(closed);
}

} // namespace

int runBulk(const BulkOptions& options, const std::string& programFolder) {
    const std::string directory = options.directory.value_or(programFolder + "/Comuni.mdb");
    if (const std::string clash = outputClash(options.output, filesReadBy(directory, false));
        !clash.empty())
        return fail(clash);
    const PersonRange range{options.seed ? *options.seed : systemSeed(), options.skip,
                            options.count};
    const int jobs = options.jobs.value_or(availableJobs());
    // The run's day, read once: the last birth day, and the day the documents and the defects are
    // judged on, as --check judges them today.
    const DateValue day = options.today.value_or(localToday());
    if (options.population == Population::Italy) {
        auto loaded = loadItaly(directory, italySettingsOf(options, day));
        if (const auto* error = std::get_if<std::string>(&loaded))
            return fail(*error);
        const ItalyTables& tables = std::get<ItalyTables>(loaded);
        if (options.fields) {
            const IdentityMaker identity(range.seed, 1, day);
            const FieldFormatter formatter(options.format, *options.fields, tables, identity);
            return writeRun(options, formatter.prologue(options.header), formatter.epilogue(),
                            [&](const WriteBytes& write, UniqueCodes* unique) {
                                return streamPersons(range, tables, formatter, jobs, write, unique);
                            });
        }
        const ItalyFormatter formatter(options.format, tables, options.defects.has_value());
        DefectPlaces places;
        std::optional<RowDefects> defects;
        if (options.defects) {
            places = DefectPlaces::fromItaly(tables.places(), day);
            defects.emplace(range.seed, *options.defects, places, day);
        }
        return writeRun(options, formatter.prologue(options.header), formatter.epilogue(),
                        [&](const WriteBytes& write, UniqueCodes* unique) {
                            return streamPersons(range, tables, formatter, jobs, write, unique,
                                                 defects ? &*defects : nullptr);
                        });
    }
    std::vector<larvanto::PlaceLives::Record> placeRecords;
    auto loaded = loadBirthplaces(directory, options.defects ? &placeRecords : nullptr);
    if (const auto* error = std::get_if<std::string>(&loaded))
        return fail(*error);
    const BirthplaceTable& birthplaces = std::get<BirthplaceTable>(loaded);
    DefectPlaces places;
    std::optional<RowDefects> defects;
    if (options.defects) {
        if (placeRecords.empty())
            return fail("cannot use the directory " + printable(directory) +
                        " for --defects: it has no table Places, the places' lives that --check "
                        "reads the defects back with");
        places = DefectPlaces::fromRecords(placeRecords, day);
        defects.emplace(range.seed, *options.defects, places, day);
    }
    if (!birthplaces.checksDates())
        std::fprintf(stderr,
                     "larvanto: the directory %s has no table Places: birthplaces are not checked "
                     "against birth dates\n",
                     printable(directory).c_str());
    if (options.fields) {
        const IdentityMaker identity(range.seed, 0, day);
        const FieldFormatter formatter(options.format, *options.fields, birthplaces, identity);
        return writeRun(options, formatter.prologue(options.header), formatter.epilogue(),
                        [&](const WriteBytes& write, UniqueCodes* unique) {
                            return streamPersons(range, birthplaces, formatter, jobs, write,
                                                 unique);
                        });
    }
    const PersonFormatter formatter(options.format, birthplaces,
                                    options.defects ? &placeRecords : nullptr);
    return writeRun(options, formatter.prologue(options.header), formatter.epilogue(),
                    [&](const WriteBytes& write, UniqueCodes* unique) {
                        return streamPersons(range, birthplaces, formatter, jobs, write, unique,
                                             defects ? &*defects : nullptr);
                    });
}
