#include "generator/italy_source.h"

#include "core/civil_days.h"
#include "core/printable.h"
#include "directory/place_lives.h"
#include "directory/populations.h"

#include <algorithm>
#include <thread>

namespace {

// The day a place still living ends on, as the archive writes it.
constexpr DateValue StillExists{9999, 12, 31};

// Days from 1970-01-01 of a DayKey.
std::int32_t daysOf(std::int32_t key) {
    return DaysFromCivil(key >> 9, (key >> 5) & 15, key & 31);
}

// The first eight bytes of a code, as a number that orders as the codes do.
std::uint64_t codeKey(std::string_view code) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0);
    return key;
}

} // namespace

std::variant<ItalyTables, std::string> loadItaly(const std::string& path,
                                                 const ItalySettings& settings) {
    const auto unusable = [&path](const std::string& what) {
        return "cannot use the directory " + printable(path) + ": " + printable(what);
    };
    // Asking for nobody is no fault of the directory: said as it is, before the directory is read.
    const ItalyFigures& figures = italyFigures();
    if (auto births = BirthDraw::make(figures.men, figures.women, settings.births);
        const auto* nobody = std::get_if<std::string>(&births))
        return *nobody;
    // The name lists compiled in are parsed and weighed on a thread of their own while this one
    // reads the directory: the first person comes out sooner. It is joined on every return.
    std::jthread names([] { italyNames(); });
    // One connection and one snapshot: the three tables as one writer left them. (A thread of
    // its own for two of them would cost more than it saves on a busy machine.)
    auto store = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!store)
        return unusable(store.error().description);
    if (auto begun = store.value().beginReadTransaction(); !begun)
        return unusable(begun.error().description);
    auto lives = larvanto::PlaceLives::records(store.value());
    if (!lives)
        return unusable(lives.error().description);
    if (!lives.value())
        return unusable("it has no table Places, which --population italy needs");
    const auto read = larvanto::Populations::read(store.value());
    if (!read)
        return unusable(read.error().description);
    if (!read.value())
        return unusable("it has no table Populations, which --population italy needs");
    const auto comuni = larvanto::Populations::todaysNames(store.value());
    store.value().endReadTransaction();
    if (!comuni)
        return unusable(comuni.error().description);
    const larvanto::Populations& populations = *read.value();
    // Today's names by code, looked up through the codes' bytes as numbers: sorting thousands of
    // strings would take longer than reading them.
    const auto& todaysNames = comuni.value();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byCode;
    byCode.reserve(todaysNames.size());
    for (std::uint32_t i = 0; i < todaysNames.size(); ++i)
        byCode.emplace_back(codeKey(todaysNames[i].code), i);
    std::sort(byCode.begin(), byCode.end());

    std::vector<larvanto::PlaceLives::Record>& rows = *lives.value();
    const auto states = static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.kind == 'S'; }));
    std::vector<ItalyPlace> municipalityList;
    std::vector<ItalyPlace> stateList;
    std::vector<ItalyResidence> residences;
    // With room for the states, which the tables put after the municipalities.
    municipalityList.reserve(rows.size());
    stateList.reserve(states);
    residences.reserve(rows.size() - states);
    for (larvanto::PlaceLives::Record& row : rows) {
        ItalyPlace place;
        place.code = std::move(row.code);
        place.name = std::move(row.name);
        place.province = std::move(row.province);
        place.begin = daysOf(row.days.begin);
        place.end = daysOf(row.days.end);
        if (row.kind == 'S') {
            place.weight = figures.stateWeight(place.code);
            stateList.push_back(std::move(place));
            continue;
        }
        place.weight = populations.of(place.code).value_or(populations.median());
        place.region = figures.regionOf(place.province).value_or(NoRegion);
        if (row.days.end == DayKey(StillExists)) {
            // The first row of Comuni with the code names it.
            const std::uint64_t key = codeKey(place.code);
            auto today = std::lower_bound(byCode.begin(), byCode.end(),
                                          std::pair<std::uint64_t, std::uint32_t>(key, 0));
            while (today != byCode.end() && today->first == key &&
                   todaysNames[today->second].code != place.code)
                ++today;
            const bool named = today != byCode.end() && today->first == key;
            residences.push_back({named ? todaysNames[today->second].name : place.name,
                                  place.weight, place.region, place.code});
        }
        municipalityList.push_back(std::move(place));
    }
    residences.shrink_to_fit();
    auto tables = ItalyTables::make(std::move(municipalityList), std::move(stateList),
                                    std::move(residences), italyNames(), figures, settings);
    if (auto* error = std::get_if<std::string>(&tables))
        return unusable(*error);
    return tables;
}
