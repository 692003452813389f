#include "bulk/unique_codes.h"

#include "bulk/memory_room.h"
#include "core/omocode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::variant<UniqueCodes, std::string> UniqueCodes::forRun(std::uint64_t persons) {
    const std::uint64_t slots = TaxCodeSet::slotsFor(persons);
    const double bytes = static_cast<double>(slots) * sizeof(std::uint64_t);
    const std::string needs = "--unique needs " + gibibytes(bytes) + " for " +
                              std::to_string(persons) + " persons (10 bytes a person)";
    // The table's pages are had only as it fills, so a table larger than the room would be
    // granted now and the run killed once it is far along.
    if (const std::optional<MemoryRoom> room = memoryRoom(); room && bytes > room->bytes)
        return needs + ", more than " + room->what;
    auto set = TaxCodeSet::create(slots);
    if (!set)
        return needs + ", which cannot be had: " + std::strerror(ENOMEM);
    return UniqueCodes(std::move(*set));
}

bool UniqueCodes::give(TaskBytes& bytes, std::uint64_t firstPerson, std::uint64_t rows) {
    const std::vector<std::uint32_t>& marks = bytes.marks();
    const auto person = [&](std::size_t row) {
        return "person " + std::to_string(firstPerson + row);
    };
    // A maker that marks no codes would leave them all as they are: never quietly.
    if (marks.size() != rows) {
        failure_ = "--unique: the codes of persons " + std::to_string(firstPerson) + " to " +
                   std::to_string(firstPerson + rows - 1) + " were not marked to be given";
        return false;
    }
    // Every key first, so that the slot of each can be fetched well before it is needed.
    keys_.resize(marks.size());
    for (std::size_t row = 0; row < marks.size(); ++row) {
        if (marks[row] == TaskBytes::NoMark) {
            failure_ = "--unique: the tax code of " + person(row) +
                       " is not of the standard form (16 letters and digits), so it has no "
                       "omocodes";
            return false;
        }
        TaxCodeBytes plain;
        std::memcpy(plain.data(), bytes.data() + marks[row], plain.size());
        const std::optional<std::uint64_t> key = packPlainCode(plain);
        if (!key) {
            failure_ = "--unique: the tax code " + std::string(plain.data(), plain.size()) +
                       " of " + person(row) + " is not of the standard form, so it has no omocodes";
            return false;
        }
        keys_[row] = *key;
    }
    constexpr std::size_t Ahead = 16;
    for (std::size_t row = 0; row < std::min(Ahead, keys_.size()); ++row)
        set_.prefetch(keys_[row]);
    for (std::size_t row = 0; row < keys_.size(); ++row) {
        if (row + Ahead < keys_.size())
            set_.prefetch(keys_[row + Ahead]);
        const std::optional<int> level = set_.give(keys_[row]);
        if (level == 0)
            continue;
        char* at = bytes.data() + marks[row];
        TaxCodeBytes plain;
        std::memcpy(plain.data(), at, plain.size());
        if (!level) {
            failure_ = set_.outOfMemory()
                           ? "--unique: no memory left for the codes of " + person(row)
                           : "--unique: " + person(row) + " has the tax code " +
                                 std::string(plain.data(), plain.size()) +
                                 ", whose plain code and 7 omocodes are all given already";
            return false;
        }
        const TaxCodeBytes code = omocode(plain, *level);
        std::memcpy(at, code.data(), code.size());
    }
    return true;
}
