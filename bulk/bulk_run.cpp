#include "bulk/bulk_run.h"

#include "bulk/bulk_directory.h"
#include "bulk/person_format.h"
#include "bulk/person_stream.h"
#include "bulk/progress_line.h"
#include "bulk/run_output.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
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
    if (!birthplaces.checksDates())
        std::fprintf(stderr,
                     "larvanto: the directory %s has no table Places: birthplaces are not checked "
                     "against birth dates\n",
                     printable(directory).c_str());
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

    auto opened = openRunOutput(options.output);
    if (const auto* error = std::get_if<std::string>(&opened))
        return fail(*error);
    OutputTarget& target = std::get<OutputTarget>(opened);

    ProgressLine progress(range.count, ProgressLine::wanted(target.fd()));
    int writeError = target.write(formatter.prologue(options.header));
    if (writeError == 0) {
        streamPersons(
            range, birthplaces, formatter, jobs,
            [&](std::uint64_t done, std::string_view bytes) {
                writeError = target.write(bytes);
                progress.update(done);
                return writeError == 0;
            },
            unique ? &*unique : nullptr);
    }
    const bool uniqueFailed = unique && !unique->failure().empty();
    if (writeError == 0 && !uniqueFailed)
        writeError = target.write(formatter.epilogue());
    progress.finish();

    const std::string closed = closeRunOutput(target, options.output, writeError, !uniqueFailed);
    if (uniqueFailed)
        return fail(unique->failure());
    return closed.empty() ? 0 : fail(closed);
}
