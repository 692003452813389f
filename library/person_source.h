#pragma once

#include "generator/italy_person.h"
#include "generator/person_blocks.h"
#include "generator/person_fields.h"
#include "generator/person_maker.h"

#include <cstdint>
#include <memory>

// The persons of one seed's sequence from any place in it: the block's source is made again only
// when a range starts elsewhere than where the last one ended.
template <typename Tables, typename PersonType, typename Writer> class PersonSource {
public:
    PersonSource(std::uint64_t seed, const Tables& tables)
        : seed_(seed), tables_(tables), writer_(tables), source_(blockSource(seed, 0)) {}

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
    void write(const PersonType& person, FieldTexts& out) const { writer_.write(person, out); }

private:
    void make();

    std::uint64_t seed_;
    const Tables& tables_;
    Writer writer_;
    RandomSource source_;
    PersonType person_;
    std::uint64_t block_ = 0;
    std::uint64_t next_ = 0;
    bool started_ = false;
};

template <> inline void PersonSource<BirthplaceTable, Person, WindowFieldWriter>::make() {
    makePerson(source_, tables_, person_);
    ++next_;
}

template <> inline void PersonSource<ItalyTables, ItalyPerson, ItalyFieldWriter>::make() {
    makeItalyPerson(source_, tables_, person_);
    ++next_;
}

using WindowSource = PersonSource<BirthplaceTable, Person, WindowFieldWriter>;
using ItalySource = PersonSource<ItalyTables, ItalyPerson, ItalyFieldWriter>;
