#include "app/bulk_run.h"

#include "app/bulk_directory.h"
#include "app/exit_signals.h"
#include "app/ordered_blocks.h"
#include "app/output_target.h"
#include "app/person_format.h"
#include "app/progress_line.h"
#include "generator/person_blocks.h"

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

// The persons of one run: persons skip to skip + count - 1 of the sequence of seed, cut at the
// block boundaries into tasks, so that every task is made by its block's own source.
struct RunPlan {
    std::uint64_t seed;
    std::uint64_t skip;
    std::uint64_t count;

    std::uint64_t firstBlock() const { return skip / PersonsPerBlock; }
    std::uint64_t tasks() const {
        return (skip % PersonsPerBlock + count + PersonsPerBlock - 1) / PersonsPerBlock;
    }
    // Persons written once tasks 0 to task are written.
    std::uint64_t doneAfter(std::uint64_t task) const {
        const std::uint64_t end = (firstBlock() + task + 1) * PersonsPerBlock;
        return std::min(end, skip + count) - skip;
    }
};

void makeTask(const RunPlan& plan, const BirthplaceTable& birthplaces,
              const PersonFormatter& formatter, std::uint64_t task, TaskBytes& bytes,
              const std::atomic<bool>& stop) {
    const std::uint64_t block = plan.firstBlock() + task;
    const std::uint64_t blockStart = block * PersonsPerBlock;
    // Only the first task starts inside its block; reaching its first person costs at most one
    // block's persons.
    const std::uint64_t from = task == 0 ? plan.skip - blockStart : 0;
    const std::uint64_t to = std::min(PersonsPerBlock, plan.skip + plan.count - blockStart);
    RandomSource source = blockSource(plan.seed, block);
    Person person;
    for (std::uint64_t i = 0; i < from; ++i)
        makePerson(source, birthplaces, person);
    for (std::uint64_t i = from; i < to; ++i) {
        if (stop.load(std::memory_order_relaxed))
            return;
        makePerson(source, birthplaces, person);
        bytes.setEnd(formatter.writeRow(bytes.room(formatter.rowRoom()), person,
                                        blockStart + i == plan.skip));
    }
}

} // namespace

int runBulk(const BulkOptions& options, const std::string& programFolder) {
    const std::string directory = options.directory.value_or(programFolder + "/Comuni.mdb");
    auto loaded = loadBirthplaces(directory);
    if (const auto* error = std::get_if<std::string>(&loaded))
        return fail(*error);
    const BirthplaceTable& birthplaces = std::get<BirthplaceTable>(loaded);
    const PersonFormatter formatter(options.format, birthplaces);
    const RunPlan plan{options.seed ? *options.seed : systemSeed(), options.skip, options.count};
    const int jobs = options.jobs.value_or(availableJobs());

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

    ProgressLine progress(plan.count, ProgressLine::wanted(target->fd()));
    int writeError = target->write(formatter.prologue(options.header));
    if (writeError == 0) {
        const std::size_t bufferBytes =
            static_cast<std::size_t>(std::min(plan.count, PersonsPerBlock) * formatter.rowRoom());
        makeInOrder(
            plan.tasks(), jobs, bufferBytes,
            [&](std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>& stop) {
                makeTask(plan, birthplaces, formatter, task, bytes, stop);
            },
            [&](std::uint64_t task, std::string_view bytes) {
                writeError = target->write(bytes);
                progress.update(plan.doneAfter(task));
                return writeError == 0;
            });
    }
    if (writeError == 0)
        writeError = target->write(formatter.epilogue());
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
    const exit_signals::Hold hold;
    const std::string committed = target->commit();
    exit_signals::setTemporaryFile(nullptr);
    if (!committed.empty())
        return fail(committed);
    return 0;
}
