#include "bulk/bulk_run.h"

#include "bulk/bulk_directory.h"
#include "bulk/exit_signals.h"
#include "bulk/output_target.h"
#include "bulk/person_format.h"
#include "bulk/person_stream.h"
#include "bulk/progress_line.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

} // namespace

int runBulk(const BulkOptions& options, const std::string& programFolder) {
    const std::string directory = options.directory.value_or(programFolder + "/Comuni.mdb");
    auto loaded = loadBirthplaces(directory);
    if (const auto* error = std::get_if<std::string>(&loaded))
        return fail(*error);
    const BirthplaceTable& birthplaces = std::get<BirthplaceTable>(loaded);
    const PersonFormatter formatter(options.format, birthplaces);
    const PersonRange range{options.seed ? *options.seed : systemSeed(), options.skip,
                            options.count};
    const int jobs = options.jobs.value_or(availableJobs());
    std::optional<UniqueCodes> unique;
    if (options.unique) {
        auto made = UniqueCodes::forRun(range.count);
        if (const auto* error = std::get_if<std::string>(&made))
            return fail(*error);
        unique.emplace(std::move(std::get<UniqueCodes>(made)));
    }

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

    ProgressLine progress(range.count, ProgressLine::wanted(target->fd()));
    int writeError = target->write(formatter.prologue(options.header));
    if (writeError == 0) {
        streamPersons(
            range, birthplaces, formatter, jobs,
            [&](std::uint64_t done, std::string_view bytes) {
                writeError = target->write(bytes);
                progress.update(done);
                return writeError == 0;
            },
            unique ? &*unique : nullptr);
    }
    const bool uniqueFailed = unique && !unique->failure().empty();
    if (writeError == 0 && !uniqueFailed)
        writeError = target->write(formatter.epilogue());
    progress.finish();

    if (writeError != 0 || uniqueFailed) {
        {
            const exit_signals::Hold hold;
            target->abandon();
            exit_signals::setTemporaryFile(nullptr);
        }
        if (uniqueFailed)
            return fail(unique->failure());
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
