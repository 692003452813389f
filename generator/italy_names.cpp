#include "generator/italy_names.h"

#include "core/taxcode.h"
#include "core/utf8.h"
#include "generator/italy_figures.h"
#include "generator/italy_foreign_names.h"
#include "generator/italy_generations.h"
#include "generator/italy_regions.h"
#include "generator/name_texts.h"
#include "generator/text_split.h"

#include <algorithm>
#include <array>

#include <stdexcept>

namespace {

[[noreturn]] void refuse(std::string_view what, std::size_t line, const std::string& why) {
    throw std::runtime_error(std::string(what) + ":" + std::to_string(line) + ": " + why);
}

// Valid UTF-8 without control characters, as UTF-16.
std::u16string utf16(std::string_view text, std::string_view what, std::size_t line) {
    std::u16string out;
    while (!text.empty()) {
        const Utf8Sequence sequence = firstUtf8Sequence(text);
        if (sequence.length == 0 || sequence.value < 0x20 || sequence.value == 0x7F)
            refuse(what, line, "a name that is not UTF-8 text");
        if (sequence.value >= 0x10000) {
            const char32_t v = sequence.value - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(sequence.value);
        }
        text.remove_prefix(sequence.length);
    }
    return out;
}

std::uint32_t weight(std::string_view text, std::string_view what, std::size_t line) {
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 100'000'000)
            refuse(what, line, "a weight that is not a whole number up to 10^8");
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (text.empty() || value == 0)
        refuse(what, line, "a weight of 0 or none");
    return static_cast<std::uint32_t>(value);
}

NameList::Name name(std::string_view text, std::string_view weightText, std::string_view what,
                    std::size_t line) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        refuse(what, line, "an empty name, or one with spaces around it");
    return {plainAccents(utf16(text, what, line)), std::string(text),
            weight(weightText, what, line)};
}

// The lines after the header, without their line ends; the last line ends in LF.
std::vector<std::string_view> lines(std::string_view text, std::string_view header,
                                    std::string_view what) {
    if (text.empty() || text.back() != '\n')
        refuse(what, 1, "no line end at the end");
    text.remove_suffix(1);
    std::vector<std::string_view> all = split(text, '\n');
    if (all.front() != header)
        refuse(what, 1, "the header is not " + std::string(header));
    all.erase(all.begin());
    return all;
}

void readList(NameList& list, std::string_view text, std::string_view what) {
    const auto rows = lines(text, "name\tweight", what);
    list.names.reserve(list.names.size() + rows.size());
    std::array<std::string_view, 2> fields;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (splitFields(rows[i], '\t', fields) != 2)
            refuse(what, i + 2, "not a name and a weight");
        list.names.push_back(name(fields[0], fields[1], what, i + 2));
    }
}

void finish(NameList& list, std::string_view what) {
    if (list.names.empty())
        refuse(what, 1, "no names");
    std::vector<std::uint32_t> weights;
    for (const NameList::Name& n : list.names)
        weights.push_back(n.weight);
    list.draw = AliasTable(weights);
}

} // namespace

NameList::Name parseName(std::string_view text, std::string_view what, std::size_t line) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        refuse(what, line, "an empty name, or one with spaces around it");
    return {plainAccents(utf16(text, what, line)), std::string(text), 0};
}

const AliasTable& NameList::forYear(int year) const {
    if (byGeneration.empty())
        return draw;
    const int decades = decadesBefore(firstListedYear);
    const int at =
        year < firstListedYear
            ? std::min((std::max(year, FirstNameDecade) - FirstNameDecade) / 10, decades - 1)
            : decades + (year - firstListedYear);
    return byGeneration[std::min<std::size_t>(static_cast<std::size_t>(at),
                                              byGeneration.size() - 1)];
}

ItalyNames parseItalyNames(std::string_view female, std::string_view male,
                           std::string_view surnames, std::string_view added) {
    ItalyNames names;
    readList(names.female, female, "given_names_female.tsv");
    readList(names.male, male, "given_names_male.tsv");
    readList(names.surnames, surnames, "surnames.tsv");
    constexpr std::string_view addedName = "names_added.tsv";
    const auto rows = lines(added, "list\tname\tweight\twhy", addedName);
    std::array<std::string_view, 4> fields;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (splitFields(rows[i], '\t', fields) != 4)
            refuse(addedName, i + 2, "not a list, a name, a weight and a reason");
        NameList* list = fields[0] == "female"     ? &names.female
                         : fields[0] == "male"     ? &names.male
                         : fields[0] == "surnames" ? &names.surnames
                                                   : nullptr;
        if (!list)
            refuse(addedName, i + 2, "a list other than female, male or surnames");
        list->names.push_back(name(fields[1], fields[2], addedName, i + 2));
    }
    finish(names.female, "given_names_female.tsv");
    finish(names.male, "given_names_male.tsv");
    finish(names.surnames, "surnames.tsv");
    return names;
}

ItalyNames weighItalyNames() {
    ItalyNames parsed =
        parseItalyNames(givenNamesFemaleTsv, givenNamesMaleTsv, surnamesTsv, namesAddedTsv);
    weighByGeneration(parsed.female, newbornNamesFemaleTsv, namesByYearTsv, 'F');
    weighByGeneration(parsed.male, newbornNamesMaleTsv, namesByYearTsv, 'M');
    weighByRegion(parsed.surnames, surnamesRegionalTsv, italyFigures().regions);
    addForeignNames(parsed, foreignNamesTsv);
    return parsed;
}
