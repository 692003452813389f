#pragma once

#include "generator/italy_person.h"
#include "generator/person_blocks.h"
#include "generator/person_maker.h"

#include <cstdint>

// The persons of one seed's sequence from any place in it: the block's source is made again only
// when a range starts elsewhere than where the last one ended.
template <typename Tables, typename PersonType> class PersonSource {
public:
    PersonSource(std::uint64_t seed, const Tables& tables)
        : seed_(seed), tables_(tables), source_(blockSource(seed, 0)) {}

    // Moves to person `index`: the next next() makes it.
    void seek(std::uint64_t index) {
        const std::uint64_t block = index / PersonsPerBlock;
        if (index == next_ && block == block_ && started_)
            return;
        if (!started_ || block != block_ || index < next_) {
            source_ = blockSource(seed_, block);
            block_ = block;
            next_ = block * PersonsPerBlock;
            started_ = true;
        }
        while (next_ < index)
            make();
    }

    const PersonType& next() {
        if (next_ / PersonsPerBlock != block_ || !started_)
            seek(next_);
        make();
        return person_;
    }
    std::uint64_t position() const { return next_; }

private:
    void make();

    std::uint64_t seed_;
    const Tables& tables_;
    RandomSource source_;
    PersonType person_;
    std::uint64_t block_ = 0;
    std::uint64_t next_ = 0;
    bool started_ = false;
};

template <> inline void PersonSource<BirthplaceTable, Person>::make() {
    makePerson(source_, tables_, person_);
    ++next_;
}

template <> inline void PersonSource<ItalyTables, ItalyPerson>::make() {
    makeItalyPerson(source_, tables_, person_);
    ++next_;
}

using WindowSource = PersonSource<BirthplaceTable, Person>;
using ItalySource = PersonSource<ItalyTables, ItalyPerson>;
