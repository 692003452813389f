#include "generator/italy_person.h"

#include "core/civil_days.h"
#include "core/taxcode.h"
#include "generator/draws.h"

#include <algorithm>
#include <iterator>

namespace {

// Attempts of the alias table before a draw over the places of the day alone; with the shipped
// directory more than nine in ten attempts exist on the day, so the fall-back is next to never
// reached. Both give each place of the day its weight's share, so the mix of them does too.
constexpr int AliasAttempts = 64;

std::string isoDay(std::int32_t day) {
    const DateValue date = CivilFromDays(day);
    std::string text = std::to_string(date.year);
    text.insert(0, 4 - std::min<std::size_t>(4, text.size()), '0');
    const auto two = [](int value) {
        return std::string(1, static_cast<char>('0' + value / 10)) +
               static_cast<char>('0' + value % 10);
    };
    return text + "-" + two(date.month) + "-" + two(date.day);
}

// The first day from first to last on which none of places of positive weight exists. Counted
// day by day over the range, so no sort of thousands of lives is needed.
std::optional<std::int32_t> uncoveredDay(const std::vector<ItalyPlace>& places, std::int32_t first,
                                         std::int32_t last) {
    const auto days = static_cast<std::size_t>(last - first + 1);
    std::vector<std::int32_t> changes(days + 1, 0); // places that begin or end on each day
    for (const ItalyPlace& place : places) {
        const std::int32_t begin = std::max(place.begin, first);
        const std::int32_t end = std::min(place.end, last + 1);
        if (place.weight == 0 || begin >= end)
            continue;
        ++changes[static_cast<std::size_t>(begin - first)];
        --changes[static_cast<std::size_t>(end - first)];
    }
    std::int32_t existing = 0;
    for (std::size_t day = 0; day < days; ++day) {
        existing += changes[day];
        if (existing == 0)
            return first + static_cast<std::int32_t>(day);
    }
    return std::nullopt;
}

AliasTable weightsOf(const std::vector<ItalyPlace>& places) {
    std::vector<std::uint32_t> weights;
    weights.reserve(places.size());
    for (const ItalyPlace& place : places)
        weights.push_back(place.weight);
    return AliasTable(weights);
}

std::uint64_t totalWeight(const std::vector<ItalyPlace>& places) {
    std::uint64_t total = 0;
    for (const ItalyPlace& place : places)
        total += place.weight;
    return total;
}

// ((bits >> 32) * n) >> 32: one of n values from the high half of a 64-bit output.
std::uint32_t fromHigh(std::uint64_t bits, std::uint32_t n) {
    return static_cast<std::uint32_t>(((bits >> 32) * n) >> 32);
}
std::uint32_t fromLow(std::uint64_t bits, std::uint32_t n) {
    return static_cast<std::uint32_t>(((bits & 0xffffffffULL) * n) >> 32);
}

// share millionths of 2^32: a half of an output below it happens with that share.
std::uint64_t threshold(std::uint32_t share) {
    return (std::uint64_t{share} << 32) / ShareScale;
}

} // namespace

std::variant<ItalyTables, std::string> ItalyTables::make(std::vector<ItalyPlace> municipalities,
                                                         std::vector<ItalyPlace> states,
                                                         std::vector<ItalyResidence> residences,
                                                         const ItalyNames& names,
                                                         const ItalySettings& settings) {
    for (const auto* kind : {&municipalities, &states}) {
        for (const ItalyPlace& place : *kind) {
            const bool letterOrDigit =
                std::all_of(place.code.begin(), place.code.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                });
            if (place.code.size() != 4 || !letterOrDigit)
                return "the cadastral code '" + place.code +
                       "' is not four capital letters or digits";
        }
    }
    const bool inItaly = settings.abroad < ShareScale;
    const bool elsewhere = settings.abroad > 0;
    constexpr std::uint64_t MaxTotal = 0xffffffffULL;
    if (inItaly) {
        if (totalWeight(municipalities) > MaxTotal)
            return std::string("the municipalities' weights add up to more than 2^32 - 1");
        if (const auto day = uncoveredDay(municipalities, settings.firstDay, settings.lastDay))
            return "no municipality existed on " + isoDay(*day) + ", a day of the birth dates";
    }
    if (elsewhere) {
        if (totalWeight(states) > MaxTotal)
            return std::string("the states' weights add up to more than 2^32 - 1");
        if (const auto day = uncoveredDay(states, settings.firstDay, settings.lastDay))
            return "no foreign state existed on " + isoDay(*day) + ", a day of the birth dates";
    }
    std::uint64_t residenceTotal = 0;
    std::vector<std::uint32_t> residenceWeights;
    for (const ItalyResidence& residence : residences) {
        residenceTotal += residence.weight;
        residenceWeights.push_back(residence.weight);
    }
    if (residenceTotal == 0)
        return std::string("no municipality of today to live in");
    if (residenceTotal > MaxTotal)
        return std::string("the residences' weights add up to more than 2^32 - 1");

    ItalyTables tables;
    if (inItaly)
        tables.municipalityDraw_ = {0, weightsOf(municipalities)};
    if (elsewhere)
        tables.stateDraw_ = {static_cast<std::uint32_t>(municipalities.size()), weightsOf(states)};
    // The states go after the municipalities, in the room a caller may have left for them.
    tables.municipalities_ = municipalities.size();
    tables.places_ = std::move(municipalities);
    std::move(states.begin(), states.end(), std::back_inserter(tables.places_));
    tables.residences_ = std::move(residences);
    tables.residenceDraw_ = AliasTable(residenceWeights);
    tables.names_ = &names;
    tables.settings_ = settings;
    return tables;
}

std::uint32_t ItalyTables::drawExisting(RandomSource& source, const Kind& kind, std::uint32_t size,
                                        std::int32_t day) const {
    for (int attempt = 0; attempt < AliasAttempts; ++attempt) {
        const std::uint32_t index = kind.first + kind.draw.draw(source.bits());
        if (places_[index].existsOn(day))
            return index;
    }
    // The same place as a walk over every place of the kind in order, counting the weights of
    // those that exist on the day, would give: in a few dozen steps, not one step a place.
    const DayWeights& existing = kind.existing->get([&] {
        std::vector<DayWeights::Life> lives;
        lives.reserve(size);
        for (std::uint32_t i = kind.first; i < kind.first + size; ++i)
            lives.push_back({places_[i].begin, places_[i].end, places_[i].weight});
        return DayWeights(lives);
    });
    // make() saw a place of positive weight on every day of the range, so total > 0.
    // make() also kept every total below 2^32.
    const std::uint64_t below = ((source.bits() >> 32) * existing.total(day)) >> 32;
    return kind.first + existing.pick(day, below);
}

std::uint32_t ItalyTables::drawBirthplace(RandomSource& source, bool abroad,
                                          std::int32_t day) const {
    if (abroad)
        return drawExisting(source, stateDraw_,
                            static_cast<std::uint32_t>(places_.size() - municipalities_), day);
    return drawExisting(source, municipalityDraw_, static_cast<std::uint32_t>(municipalities_),
                        day);
}

void makeItalyPerson(RandomSource& source, const ItalyTables& tables, ItalyPerson& person) {
    const ItalySettings& settings = tables.settings();
    const std::uint64_t shares = source.bits();
    person.female = (shares >> 32) < threshold(settings.women);
    person.abroad = (shares & 0xffffffffULL) < threshold(settings.abroad);
    const auto days = static_cast<std::uint32_t>(settings.lastDay - settings.firstDay + 1);
    person.birthDay = settings.firstDay + static_cast<std::int32_t>(fromHigh(source.bits(), days));
    person.birthDate = CivilFromDays(person.birthDay);
    person.birthplace = tables.drawBirthplace(source, person.abroad, person.birthDay);

    const ItalyNames& names = tables.names();
    const NameList& given = person.female ? names.female : names.male;
    person.givenName = given.draw.draw(source.bits());
    person.surname = names.surnames.draw.draw(source.bits());

    // The window's prefixes and digits 0 to 8: 9^7 numbers from the high half, the prefix from
    // the low.
    const std::uint64_t mobile = source.bits();
    person.mobilePrefix = mobilePrefixTable[fromLow(mobile, mobilePrefixTable.size())];
    std::uint32_t digits = fromHigh(mobile, 4'782'969);
    for (int i = 6; i >= 0; --i) {
        person.mobileDigits[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits % 9);
        digits /= 9;
    }
    const std::uint64_t address = source.bits();
    person.street = static_cast<std::uint8_t>(fromHigh(address, streetPool.size()));
    person.houseNumber = static_cast<std::int16_t>(1 + fromLow(address, 200));
    person.residence = tables.drawResidence(source);

    // make() saw four capital letters or digits in every code.
    const std::string& code = tables.places()[person.birthplace].code;
    const char16_t code16[4] = {
        static_cast<unsigned char>(code[0]), static_cast<unsigned char>(code[1]),
        static_cast<unsigned char>(code[2]), static_cast<unsigned char>(code[3])};
    person.taxCode = CalcoloCodFis(names.surnames.names[person.surname].text,
                                   given.names[person.givenName].text, person.birthDate,
                                   person.female ? u"F" : u"M", std::u16string_view(code16, 4));
}
