#include "bulk/person_stream.h"

#include "bulk/ordered_blocks.h"
#include "generator/person_blocks.h"

#include <algorithm>

namespace {

// The persons start to start + count - 1 of the sequence, made from the start of their block.
struct Piece {
    std::uint64_t block;
    std::uint64_t from; // within the block
    std::uint64_t to;
};

// The range cut at the block boundaries into tasks, so that each task is made by its block's own
// source. The first task holds only the first few persons, so that they are out at once and not
// after a whole block; the next task makes them again, unwritten, on its way to the rest of
// their block.
struct Plan {
    static constexpr std::uint64_t FirstPersons = 16;

    PersonRange range;

    std::uint64_t firstBlock() const { return range.skip / PersonsPerBlock; }
    std::uint64_t inFirstBlock() const {
        return std::min(range.count, PersonsPerBlock - range.skip % PersonsPerBlock);
    }
    bool splitsFirst() const { return inFirstBlock() > FirstPersons; }
    std::uint64_t tasks() const {
        const std::uint64_t blocks =
            (range.skip % PersonsPerBlock + range.count + PersonsPerBlock - 1) / PersonsPerBlock;
        return blocks + (splitsFirst() ? 1 : 0);
    }
    Piece piece(std::uint64_t task) const {
        const std::uint64_t start = range.skip % PersonsPerBlock;
        if (splitsFirst() && task <= 1) {
            return task == 0 ? Piece{firstBlock(), start, start + FirstPersons}
                             : Piece{firstBlock(), start + FirstPersons, start + inFirstBlock()};
        }
        const std::uint64_t block = firstBlock() + task - (splitsFirst() ? 1 : 0);
        const std::uint64_t blockStart = block * PersonsPerBlock;
        return {block, block == firstBlock() ? start : 0,
                std::min(PersonsPerBlock, range.skip + range.count - blockStart)};
    }
    std::uint64_t doneAfter(std::uint64_t task) const {
        const Piece done = piece(task);
        return done.block * PersonsPerBlock + done.to - range.skip;
    }
};

bool lettersAndDigits(std::u16string_view code) {
    for (const char16_t c : code) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// How a row is made and written: make(source, person) makes the next person of the block;
// row(at, person, first, number, &code) writes person number of the sequence and returns its end;
// a tax code of 16 letters and digits starts at code, or where row leaves it null, taxCodeTail
// bytes before the end.
struct RowShape {
    std::size_t rowRoom;
    std::size_t taxCodeTail;
};

// With markCodes, each row's tax code is marked where it starts, for the run's set of codes.
template <typename Person, typename Make, typename Row>
void makeTask(const Plan& plan, std::uint64_t task, TaskBytes& bytes, RowShape shape,
              bool markCodes, const std::atomic<bool>& stop, Make make, Row row) {
    const Piece piece = plan.piece(task);
    const std::uint64_t blockStart = piece.block * PersonsPerBlock;
    // Reaching the first person costs at most one block's persons, never a loop over the skipped.
    RandomSource source = blockSource(plan.range.seed, piece.block);
    Person person;
    for (std::uint64_t i = 0; i < piece.from; ++i) {
        make(source, person);
    }
    for (std::uint64_t i = piece.from; i < piece.to; ++i) {
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        make(source, person);
        const char* code = nullptr;
        const char* end = row(bytes.room(shape.rowRoom), person, blockStart + i == plan.range.skip,
                              blockStart + i, &code);
        bytes.setEnd(end);
        if (!markCodes)
            continue;
        if (person.taxCode.size() == 16 && lettersAndDigits(person.taxCode))
            bytes.mark(code ? code : end - shape.taxCodeTail);
        else
            bytes.markNothing();
    }
}

template <typename Person, typename Make, typename Row>
TasksEnd streamRows(const PersonRange& range, RowShape shape, int jobs, const WriteBytes& write,
                    UniqueCodes* unique, Make make, Row row) {
    const Plan plan{range};
    const std::size_t bufferBytes =
        static_cast<std::size_t>(std::min(range.count, PersonsPerBlock) * shape.rowRoom);
    return makeInOrder(
        plan.tasks(), jobs, bufferBytes,
        [&](std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>& stop) {
            makeTask<Person>(plan, task, bytes, shape, unique != nullptr, stop, make, row);
        },
        [&](std::uint64_t task, TaskBytes& bytes) {
            const std::uint64_t done = plan.doneAfter(task);
            const Piece piece = plan.piece(task);
            if (unique && !unique->give(bytes, range.skip + done - (piece.to - piece.from),
                                        piece.to - piece.from))
                return false;
            return write(done, bytes.view());
        });
}

} // namespace

TasksEnd streamPersons(const PersonRange& range, const BirthplaceTable& birthplaces,
                       const PersonFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique) {
    return streamRows<Person>(
        range, {formatter.rowRoom(), formatter.taxCodeTail()}, jobs, write, unique,
        [&](RandomSource& source, Person& person) { makePerson(source, birthplaces, person); },
        [&](char* at, const Person& person, bool first, std::uint64_t, const char**) {
            return formatter.writeRow(at, person, first);
        });
}

TasksEnd streamPersons(const PersonRange& range, const ItalyTables& tables,
                       const ItalyFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique) {
    return streamRows<ItalyPerson>(
        range, {formatter.rowRoom(), formatter.taxCodeTail()}, jobs, write, unique,
        [&](RandomSource& source, ItalyPerson& person) { makeItalyPerson(source, tables, person); },
        [&](char* at, const ItalyPerson& person, bool first, std::uint64_t, const char**) {
            return formatter.writeRow(at, person, first);
        });
}

TasksEnd streamPersons(const PersonRange& range, const BirthplaceTable& birthplaces,
                       const FieldFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique) {
    return streamRows<Person>(
        range, {formatter.rowRoom(), 0}, jobs, write, unique,
        [&](RandomSource& source, Person& person) { makePerson(source, birthplaces, person); },
        [&](char* at, const Person& person, bool first, std::uint64_t number, const char** code) {
            return formatter.writeRow(at, person, first, number, code);
        });
}

TasksEnd streamPersons(const PersonRange& range, const ItalyTables& tables,
                       const FieldFormatter& formatter, int jobs, const WriteBytes& write,
                       UniqueCodes* unique) {
    return streamRows<ItalyPerson>(
        range, {formatter.rowRoom(), 0}, jobs, write, unique,
        [&](RandomSource& source, ItalyPerson& person) { makeItalyPerson(source, tables, person); },
        [&](char* at, const ItalyPerson& person, bool first, std::uint64_t number,
            const char** code) { return formatter.writeRow(at, person, first, number, code); });
}
