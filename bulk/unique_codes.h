#pragma once

#include "bulk/ordered_blocks.h"
#include "core/taxcode_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// --unique: no tax code twice in a run's output. The writing thread gives the codes of each task
// in output order, so the first person in that order keeps the plain code and the bytes do not
// depend on how many threads made them. A code given already is replaced, in place, by its first
// omocode not yet given (the registry's order: digits from the right). The set is sized at the
// start for every person of the run: 8 bytes a slot at a load of at most 0.8, 10 bytes a person,
// and it never grows.
class UniqueCodes {
public:
    static constexpr double BytesPerPerson = 8 / TaxCodeSet::MaxLoad;

    // The set for a run of `persons`. The error is a one-line message: the memory is more than
    // the machine has, or cannot be had.
    static std::variant<UniqueCodes, std::string> forRun(std::uint64_t persons);

    // Gives the codes of one task's `rows` rows: each row's code begins at its mark
    // (TaskBytes::mark; NoMark for a code not of 16 letters and digits; LeftOut for a row whose
    // code is no person's, a defect's, which is neither given nor changed). firstPerson is the
    // place of the task's first row in the sequence, for the message. False when a code is not of
    // the standard form, all eight codes of its plain code are given already, or the rows are not
    // all marked: failure() then says which, and the task is not to be written.
    bool give(TaskBytes& bytes, std::uint64_t firstPerson, std::uint64_t rows);
    const std::string& failure() const { return failure_; }

    std::uint64_t codes() const { return set_.size(); }

private:
    explicit UniqueCodes(TaxCodeSet set) : set_(std::move(set)) {}

    TaxCodeSet set_;
    std::vector<std::uint64_t> keys_; // of the task being given
    std::string failure_;
};
