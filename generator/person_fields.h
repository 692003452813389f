#pragma once

#include "generator/italy_person.h"
#include "generator/person_maker.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fields of a person, in the order of every output: the csv and tsv header, the JSON keys,
// the library's records. A new field goes at the end of this list, with its text in both
// writers below.
inline constexpr std::array<std::string_view, 10> PersonFields{
    "surname",  "given_name",     "birth_date", "sex",     "birthplace",
    "province", "cadastral_code", "mobile",     "address", "tax_code"};

// What stands between a residence's place and its street in the address field.
inline constexpr std::string_view AddressStreetLead = " - Via ";

// One person's fields as plain UTF-8 texts, end to end in one buffer: the value each output
// escapes in its own way.
class FieldTexts {
public:
    static constexpr std::size_t Count = PersonFields.size();

    std::string_view field(std::size_t i) const {
        return {bytes_.data() + starts_[i], starts_[i + 1] - starts_[i]};
    }

    void clear() { bytes_.clear(); }
    void append(std::string_view text) { bytes_.append(text); }
    void append(char c) { bytes_.push_back(c); }
    void appendDigits(unsigned value, int width);
    void appendNumber(unsigned value);
    // Ends field i: what was appended since the end of field i - 1 is its text.
    void end(std::size_t i) { starts_[i + 1] = static_cast<std::uint32_t>(bytes_.size()); }

private:
    std::string bytes_;
    std::array<std::uint32_t, Count + 1> starts_{};
};

// The texts of the window's persons, their pools and places turned to UTF-8 once.
class WindowFieldWriter {
public:
    explicit WindowFieldWriter(const BirthplaceTable& birthplaces);
    void write(const Person& person, FieldTexts& out) const;

    struct Place {
        std::string name, province, code;
    };
    const std::vector<std::string>& surnames() const { return surnames_; }
    const std::vector<std::string>& givenNames() const { return givenNames_; }
    const std::vector<std::string>& streets() const { return streets_; }
    // By BirthplaceTable::pairIndex; empty texts for a pair that misses.
    const std::vector<Place>& places() const { return places_; }

private:
    std::vector<std::string> surnames_, givenNames_, streets_;
    std::vector<Place> places_;
};

// The texts of the persons of the population italy.
class ItalyFieldWriter {
public:
    explicit ItalyFieldWriter(const ItalyTables& tables);
    void write(const ItalyPerson& person, FieldTexts& out) const;

private:
    const ItalyTables& tables_;
    std::vector<std::string> streets_;
};
