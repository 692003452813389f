#include "app/person_stream.h"

#include "app/ordered_blocks.h"
#include "generator/person_blocks.h"

#include <algorithm>

namespace {

// The range cut at the block boundaries into tasks, so that each task is made by its block's own
// source; only the first task starts inside its block.
struct Plan {
    PersonRange range;

    std::uint64_t firstBlock() const { return range.skip / PersonsPerBlock; }
    std::uint64_t tasks() const {
        return (range.skip % PersonsPerBlock + range.count + PersonsPerBlock - 1) / PersonsPerBlock;
    }
    std::uint64_t doneAfter(std::uint64_t task) const {
        const std::uint64_t end = (firstBlock() + task + 1) * PersonsPerBlock;
        return std::min(end, range.skip + range.count) - range.skip;
    }
};

void makeTask(const Plan& plan, const BirthplaceTable& birthplaces,
              const PersonFormatter& formatter, std::uint64_t task, TaskBytes& bytes,
              const std::atomic<bool>& stop) {
    const PersonRange& range = plan.range;
    const std::uint64_t block = plan.firstBlock() + task;
    const std::uint64_t blockStart = block * PersonsPerBlock;
    // Reaching the first person costs at most one block's persons, never a loop over the skipped.
    const std::uint64_t from = task == 0 ? range.skip - blockStart : 0;
    const std::uint64_t to = std::min(PersonsPerBlock, range.skip + range.count - blockStart);
    RandomSource source = blockSource(range.seed, block);
    Person person;
    for (std::uint64_t i = 0; i < from; ++i) {
        makePerson(source, birthplaces, person);
    }
    for (std::uint64_t i = from; i < to; ++i) {
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        makePerson(source, birthplaces, person);
        bytes.setEnd(formatter.writeRow(bytes.room(formatter.rowRoom()), person,
                                        blockStart + i == range.skip));
    }
}

} // namespace

bool streamPersons(const PersonRange& range, const BirthplaceTable& birthplaces,
                   const PersonFormatter& formatter, int jobs,
                   const std::function<bool(std::uint64_t done, std::string_view bytes)>& write) {
    const Plan plan{range};
    const std::size_t bufferBytes =
        static_cast<std::size_t>(std::min(range.count, PersonsPerBlock) * formatter.rowRoom());
    return makeInOrder(
        plan.tasks(), jobs, bufferBytes,
        [&](std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>& stop) {
            makeTask(plan, birthplaces, formatter, task, bytes, stop);
        },
        [&](std::uint64_t task, std::string_view bytes) {
            return write(plan.doneAfter(task), bytes);
        });
}
