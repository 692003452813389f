#include "bulk/bulk_run.h"

#include "bulk/bulk_directory.h"
#include "bulk/exit_signals.h"
#include "bulk/italy_directory.h"
#include "bulk/output_target.h"
#include "bulk/person_format.h"
#include "bulk/person_stream.h"
#include "bulk/progress_line.h"
#include "bulk/read_files.h"
#include "core/civil_days.h"
#include "generator/italy_shares.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

ItalySettings italySettings(const BulkOptions& options) {
    const ItalyShares& shares = defaultItalyShares();
    ItalySettings settings;
    settings.women = !options.sex ? shares.women : *options.sex == 'F' ? ShareScale : 0;
    settings.abroad = options.abroad.value_or(shares.abroad);
    settings.firstDay = DaysFromCivil(options.bornFrom, 1, 1);
    // Nobody is born after today.
    settings.lastDay = std::min(DaysFromCivil(options.bornTo, 12, 31), DaysFromCivil(today()));
    return settings;
}

// Writes the run's prologue, the rows stream() hands to its writer, then the epilogue, to the
// output the options name; returns the exit status.
int writeRun(const BulkOptions& options, const std::string& prologue, const std::string& epilogue,
             const std::function<bool(const WriteBytes&)>& stream) {
    exit_signals::install();
    std::optional<OutputTarget> target;
    {
        // A signal between creating the temporary file and registering it would leave it behind.
        const exit_signals::Hold hold;
        if (options.output) {
            auto opened = OutputTarget::open(*options.output);
            if (const auto* error = std::get_if<std::string>(&opened))
                return fail(*error);
            target.emplace(std::move(std::get<OutputTarget>(opened)));
        } else {
            target.emplace(OutputTarget::standardOutput());
        }
        if (!target->temporaryPath().empty())
            exit_signals::setTemporaryFile(target->temporaryPath().c_str());
    }

    ProgressLine progress(options.count, ProgressLine::wanted(target->fd()));
    int writeError = target->write(prologue);
    if (writeError == 0) {
        stream([&](std::uint64_t done, std::string_view bytes) {
            writeError = target->write(bytes);
            progress.update(done);
            return writeError == 0;
        });
    }
    if (writeError == 0)
        writeError = target->write(epilogue);
    progress.finish();

    if (writeError != 0) {
        {
            const exit_signals::Hold hold;
            target->abandon();
            exit_signals::setTemporaryFile(nullptr);
        }
        if (writeError == EPIPE)
            exit_signals::dieOfClosedPipe();
        return fail("cannot write " +
                    (options.output ? printable(*options.output) : std::string("standard output")) +
                    ": " + std::strerror(writeError));
    }
    // A signal while the file is synced still removes it; from the rename on, FILE is whole.
    std::string failed = target->finish();
    {
        const exit_signals::Hold hold;
        if (failed.empty())
            failed = target->replace();
        exit_signals::setTemporaryFile(nullptr);
    }
    return failed.empty() ? 0 : fail(failed);
}

} // namespace

int runBulk(const BulkOptions& options, const std::string& programFolder) {
    const std::string directory = options.directory.value_or(programFolder + "/Comuni.mdb");
    const std::vector<ReadFile> read = filesReadBy(directory);
    if (const ReadFile* clash = outputAmong(options.output, read))
        return fail("cannot write " +
                    (options.output ? printable(*options.output) : std::string("standard output")) +
                    ": it is " + clash->what);
    const PersonRange range{options.seed ? *options.seed : systemSeed(), options.skip,
                            options.count};
    const int jobs = options.jobs.value_or(availableJobs());
    if (options.population == Population::Italy) {
        auto loaded = loadItaly(directory, italySettings(options));
        if (const auto* error = std::get_if<std::string>(&loaded))
            return fail(*error);
        const ItalyTables& tables = std::get<ItalyTables>(loaded);
        const ItalyFormatter formatter(options.format, tables);
        return writeRun(options, formatter.prologue(options.header), formatter.epilogue(),
                        [&](const WriteBytes& write) {
                            return streamPersons(range, tables, formatter, jobs, write);
                        });
    }
    auto loaded = loadBirthplaces(directory);
    if (const auto* error = std::get_if<std::string>(&loaded))
        return fail(*error);
    const BirthplaceTable& birthplaces = std::get<BirthplaceTable>(loaded);
    if (!birthplaces.checksDates())
        std::fprintf(stderr,
                     "larvanto: the directory %s has no table Places: birthplaces are not checked "
                     "against birth dates\n",
                     printable(directory).c_str());
    const PersonFormatter formatter(options.format, birthplaces);
    return writeRun(options, formatter.prologue(options.header), formatter.epilogue(),
                    [&](const WriteBytes& write) {
                        return streamPersons(range, birthplaces, formatter, jobs, write);
                    });
}
