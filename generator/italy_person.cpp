#include "generator/italy_person.h"

#include "core/civil_days.h"
#include "core/taxcode.h"
#include "generator/draws.h"
#include "generator/italy_cohorts.h"

#include <algorithm>
#include <cmath>
#include <functional>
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

// The share born abroad of each sex and age as a threshold of 2^32: the same at every age, or,
// by age, each band's share of the figures scaled so that all of today's residents together
// have the share asked for.
std::function<std::uint64_t(bool, int)> abroadThresholds(const ItalyFigures& figures,
                                                         const ResidentsByAge& today,
                                                         const ItalySettings& settings) {
    if (!settings.abroadByAge || figures.abroadBands.empty())
        return [below = threshold(settings.abroad)](bool, int) { return below; };
    const auto bandShare = [&figures](bool female, int age) {
        const auto band = std::find_if(figures.abroadBands.rbegin(), figures.abroadBands.rend(),
                                       [age](const auto& b) { return b.from <= age; });
        return female ? band->women : band->men;
    };
    double residents = 0;
    double abroad = 0;
    for (const bool female : {false, true}) {
        const std::vector<std::uint32_t>& counts = female ? today.women : today.men;
        for (std::size_t age = 0; age < counts.size(); ++age) {
            residents += counts[age];
            abroad += double(counts[age]) * bandShare(female, static_cast<int>(age));
        }
    }
    const double scale = abroad > 0 ? double(settings.abroad) * residents / abroad : 0;
    return [bandShare, scale](bool female, int age) {
        const double share = std::min(double(ShareScale), bandShare(female, age) * scale);
        return threshold(static_cast<std::uint32_t>(std::llround(share)));
    };
}

} // namespace

std::variant<ItalyTables, std::string>
ItalyTables::make(std::vector<ItalyPlace> municipalities, std::vector<ItalyPlace> states,
                  std::vector<ItalyResidence> residences, const ItalyNames& names,
                  const ItalyFigures& figures, const ItalySettings& settings) {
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
    const ResidentsByAge residents = residentsOn(figures, settings.births.today);
    auto births = BirthDraw::make(residents.men, residents.women, settings.births);
    if (const auto* error = std::get_if<std::string>(&births))
        return *error;
    BirthDraw& birthDraw = std::get<BirthDraw>(births);
    birthDraw.setAbroad(abroadThresholds(figures, residents, settings));
    const std::int32_t firstDay = birthDraw.firstDay();
    const std::int32_t lastDay = birthDraw.lastDay();
    const auto& spans = birthDraw.spans();
    const bool inItaly = std::any_of(spans.begin(), spans.end(), [](const BirthDraw::Span& span) {
        return span.abroadBelow < threshold(ShareScale);
    });
    const bool elsewhere = std::any_of(spans.begin(), spans.end(), [](const BirthDraw::Span& span) {
        return span.abroadBelow > 0;
    });
    constexpr std::uint64_t MaxTotal = 0xffffffffULL;
    if (inItaly) {
        if (totalWeight(municipalities) > MaxTotal)
            return std::string("the municipalities' weights add up to more than 2^32 - 1");
        if (const auto day = uncoveredDay(municipalities, firstDay, lastDay))
            return "no municipality existed on " + isoDay(*day) + ", a day of the birth dates";
    }
    if (elsewhere) {
        if (totalWeight(states) > MaxTotal)
            return std::string("the states' weights add up to more than 2^32 - 1");
        if (const auto day = uncoveredDay(states, firstDay, lastDay))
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
    tables.lives_.reserve(tables.places_.size());
    for (const ItalyPlace& place : tables.places_)
        tables.lives_.push_back({place.begin, place.end});
    if (inItaly) {
        const AliasTable& draw = tables.municipalityDraw_.draw;
        tables.municipalityAttempts_.reserve(draw.size());
        for (std::uint32_t i = 0; i < draw.size(); ++i) {
            const AliasTable::Column& column = draw.column(i);
            tables.municipalityAttempts_.push_back(
                {column, tables.lives_[i], tables.lives_[column.alias]});
        }
    }
    // Each state's handovers, by its index among the places.
    const std::size_t first = tables.municipalities_;
    tables.handovers_.resize(tables.places_.size() - first);
    const auto stateIndex = [&](const std::string& code) -> std::optional<std::uint32_t> {
        for (std::size_t i = first; i < tables.places_.size(); ++i) {
            if (tables.places_[i].code == code)
                return static_cast<std::uint32_t>(i);
        }
        return std::nullopt;
    };
    for (const ItalyFigures::Handover& handover : figures.handovers) {
        const auto from = stateIndex(handover.code);
        const auto holder = stateIndex(handover.holder);
        if (from && holder)
            tables.handovers_[*from - first].push_back({handover.until, *holder});
    }
    if (figures.mobilePrefixes.empty())
        return std::string("no mobile prefix");
    for (std::size_t i = first; i < tables.places_.size(); ++i) {
        const std::string& code = tables.places_[i].code;
        const auto listed = std::lower_bound(
            figures.states.begin(), figures.states.end(), code,
            [](const ItalyFigures::State& s, const std::string& c) { return s.code < c; });
        const std::uint32_t foreign = listed != figures.states.end() && listed->code == code
                                          ? listed->foreign
                                          : ItalyFigures::UnlistedForeign;
        const auto own = std::find_if(names.foreign.begin(), names.foreign.end(),
                                      [&](const ForeignNames& n) { return n.state == code; });
        tables.citizens_.push_back(
            {threshold(foreign), own == names.foreign.end() ? nullptr : &*own});
    }

    tables.regionResidences_.resize(figures.regions.size());
    for (std::uint32_t i = 0; i < residences.size(); ++i) {
        if (residences[i].region < tables.regionResidences_.size())
            tables.regionResidences_[residences[i].region].residences.push_back(i);
    }
    for (RegionDraw& region : tables.regionResidences_) {
        std::vector<std::uint32_t> weights;
        std::uint64_t total = 0;
        for (const std::uint32_t i : region.residences) {
            weights.push_back(residences[i].weight);
            total += residences[i].weight;
        }
        if (total > 0)
            region.draw = AliasTable(weights);
        else
            region.residences.clear();
    }
    tables.residences_ = std::move(residences);
    tables.residenceDraw_ = AliasTable(residenceWeights);
    tables.names_ = &names;
    tables.figures_ = &figures;
    tables.births_ = std::move(std::get<BirthDraw>(births));
    tables.settings_ = settings;
    return tables;
}

std::uint32_t ItalyTables::drawExisting(RandomSource& source, const Kind& kind, std::uint32_t size,
                                        std::int32_t day, std::uint32_t& origin) const {
    for (int attempt = 0; attempt < AliasAttempts; ++attempt) {
        origin = kind.first + kind.draw.draw(source.bits());
        const std::uint32_t index = heldBy(origin, day);
        if (lives_[index].holds(day))
            return index;
    }
    origin = pickOnDay(source, kind, size, day);
    return origin;
}

// drawExisting for the municipalities, by the same outputs to the same place.
std::uint32_t ItalyTables::drawMunicipality(RandomSource& source, std::int32_t day) const {
    const AliasTable& draw = municipalityDraw_.draw;
    for (int attempt = 0; attempt < AliasAttempts; ++attempt) {
        const std::uint64_t bits = source.bits();
        const std::uint32_t column = draw.columnOf(bits);
        const Attempt& entry = municipalityAttempts_[column];
        if (draw.belowOf(bits) < entry.column.threshold) {
            if (entry.own.holds(day))
                return column;
        } else if (entry.alias.holds(day)) {
            return entry.column.alias;
        }
    }
    return pickOnDay(source, municipalityDraw_, static_cast<std::uint32_t>(municipalities_), day);
}

// The same place as a walk over every place of the kind in order, counting the weights of those
// that exist on the day, would give: in a few steps, not one step a place.
std::uint32_t ItalyTables::pickOnDay(RandomSource& source, const Kind& kind, std::uint32_t size,
                                     std::int32_t day) const {
    const DayWeights& existing = kind.existing->get([&] {
        std::vector<DayWeights::Life> lives;
        lives.reserve(size);
        for (std::uint32_t i = kind.first; i < kind.first + size; ++i)
            lives.push_back({places_[i].begin, places_[i].end, places_[i].weight});
        return DayWeights(lives);
    });
    // make() saw a place of positive weight on every day of the range, so total > 0.
    // make() also kept every total below 2^32.
    return kind.first + existing.pickShare(day, static_cast<std::uint32_t>(source.bits() >> 32));
}

bool ItalyTables::foreignCitizen(std::uint32_t state, std::uint64_t bits) const {
    return (bits >> 32) < citizens_[state - municipalities_].foreignBelow;
}

const ForeignNames* ItalyTables::foreignNames(std::uint32_t state) const {
    return citizens_[state - municipalities_].names;
}

std::uint32_t ItalyTables::heldBy(std::uint32_t place, std::int32_t day) const {
    if (place < municipalities_)
        return place;
    for (const Handover& handover : handovers_[place - municipalities_]) {
        if (day < handover.until)
            return handover.holder;
    }
    return place;
}

std::uint32_t ItalyTables::drawResidence(RandomSource& source, std::uint8_t birthRegion) const {
    const bool near = (source.bits() >> 32) < threshold(settings_.sameRegion);
    const std::uint64_t bits = source.bits();
    if (near && birthRegion < regionResidences_.size() &&
        !regionResidences_[birthRegion].residences.empty()) {
        const RegionDraw& region = regionResidences_[birthRegion];
        return region.residences[region.draw.draw(bits)];
    }
    return residenceDraw_.draw(bits);
}

std::uint32_t ItalyTables::drawBirthplace(RandomSource& source, bool abroad, std::int32_t day,
                                          std::uint32_t& origin) const {
    if (abroad)
        return drawExisting(source, stateDraw_,
                            static_cast<std::uint32_t>(places_.size() - municipalities_), day,
                            origin);
    origin = drawMunicipality(source, day);
    return origin;
}

void makeItalyPerson(RandomSource& source, const ItalyTables& tables, ItalyPerson& person) {
    const BirthDraw::Span& span = tables.births().draw(source.bits());
    const std::uint64_t dayAndPlace = source.bits();
    person.female = span.female;
    person.birthDay = span.first + static_cast<std::int32_t>(fromHigh(dayAndPlace, span.days));
    person.abroad = (dayAndPlace & 0xffffffffULL) < span.abroadBelow;
    person.birthDate = CivilFromDays(person.birthDay);
    std::uint32_t origin = 0;
    person.birthplace = tables.drawBirthplace(source, person.abroad, person.birthDay, origin);

    const ItalyNames& names = tables.names();
    const NameList& given = person.female ? names.female : names.male;
    // One born abroad is a foreign citizen by the share of the state drawn, before any
    // handover: a Ukrainian born in the Soviet Union has a Ukrainian name.
    person.foreign = person.abroad && tables.foreignCitizen(origin, source.bits());
    const ForeignNames* foreign = person.foreign ? tables.foreignNames(origin) : nullptr;
    const std::uint8_t region =
        person.abroad ? NoRegion : tables.places()[person.birthplace].region;
    if (foreign) {
        person.givenName = (person.female ? foreign->female : foreign->male).from(source.bits());
        person.surname =
            (person.female ? foreign->surnamesOfWomen : foreign->surnamesOfMen).from(source.bits());
    } else {
        person.givenName = given.forYear(person.birthDate.year).draw(source.bits());
        // Those born in a region of Italy: one output more, for the mixture of its surnames.
        const NameList::Regional* regional =
            region < names.surnames.byRegion.size() ? &names.surnames.byRegion[region] : nullptr;
        const bool extra = regional && (source.bits() >> 32) < regional->extraBelow;
        const std::uint64_t bits = source.bits();
        person.surname =
            extra ? regional->names[regional->extra.draw(bits)] : names.surnames.draw.draw(bits);
    }

    // Every digit alike: 10^7 numbers from the high half, the prefix from the low.
    const std::uint64_t mobile = source.bits();
    const std::vector<std::int16_t>& prefixes = tables.mobilePrefixes();
    person.mobilePrefix = prefixes[fromLow(mobile, static_cast<std::uint32_t>(prefixes.size()))];
    std::uint32_t digits = fromHigh(mobile, 10'000'000);
    for (int i = 6; i >= 0; --i) {
        person.mobileDigits[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    // One output for both, as ever, so that the fields drawn after it stay the persons' own.
    const std::uint64_t address = source.bits();
    person.street = drawStreet(address);
    person.house = houseNumberOf(splitMix64(address));
    const ItalyPlace& birthplace = tables.places()[person.birthplace];
    person.residence = tables.drawResidence(source, region);

    // make() saw four capital letters or digits in every code.
    const std::string& code = birthplace.code;
    const char16_t code16[4] = {
        static_cast<unsigned char>(code[0]), static_cast<unsigned char>(code[1]),
        static_cast<unsigned char>(code[2]), static_cast<unsigned char>(code[3])};
    person.taxCode = CalcoloCodFis(names.surnames.names[person.surname].text,
                                   given.names[person.givenName].text, person.birthDate,
                                   person.female ? u"F" : u"M", std::u16string_view(code16, 4));
}
