#include "generator/italy_source.h"

#include "core/civil_days.h"
#include "core/printable.h"
#include "directory/place_lives.h"
#include "directory/populations.h"
#include "generator/italy_cohorts.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <thread>
#include <tuple>

namespace {

// The day a place still living ends on, as the archive writes it.
constexpr DateValue StillExists{9999, 12, 31};

// Days from 1970-01-01 of a DayKey.
std::int32_t daysOf(std::int32_t key) {
    return DaysFromCivil(key >> 9, (key >> 5) & 15, key & 31);
}

// The place of a code of a capital letter and three digits among all such codes; none for any
// other text.
std::optional<std::size_t> cadastralSlot(std::string_view code) {
    if (code.size() != 4 || code[0] < 'A' || code[0] > 'Z')
        return std::nullopt;
    std::size_t slot = static_cast<std::size_t>(code[0] - 'A');
    for (const char c : code.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        slot = slot * 10 + static_cast<std::size_t>(c - '0');
    }
    return slot;
}

int processorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set);
}

} // namespace

std::variant<ItalyTables, std::string> loadItaly(const std::string& path,
                                                 const ItalySettings& settings) {
    const auto unusable = [&path](const std::string& what) {
        return "cannot use the directory " + printable(path) + ": " + printable(what);
    };
    // Asking for nobody is no fault of the directory: said as it is, before the directory is read.
    const ItalyFigures& figures = italyFigures();
    const ResidentsByAge residents = residentsOn(figures, settings.births.today);
    if (auto births = BirthDraw::make(residents.men, residents.women, settings.births);
        const auto* nobody = std::get_if<std::string>(&births))
        return *nobody;
    // The name lists compiled in are parsed and weighed on a thread of their own while this one
    // reads the directory, where another processor can take it: the first person comes out
    // sooner. On one processor the thread would only add its own start; the names are then
    // parsed when the tables are made. It is joined on every return.
    std::jthread names;
    if (processorsAvailable() > 1)
        names = std::jthread([] { italyNames(); });
    // One connection and one snapshot: the three tables as one writer left them. (A thread of
    // its own for two of them would cost more than it saves on a busy machine.)
    auto store = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!store)
        return unusable(store.error().description);
    // Each table is read once from start to end: a few pages, reused, are enough.
    store.value().setPageCacheKib(64);
    if (auto begun = store.value().beginReadTransaction(); !begun)
        return unusable(begun.error().description);
    // The rows of Places go straight into the places of each kind, which are put in the order of
    // code and begin afterwards: the table is not held a second time as records.
    std::vector<ItalyPlace> municipalityList;
    std::vector<ItalyPlace> stateList;
    municipalityList.reserve(16384);
    auto lives = larvanto::PlaceLives::eachRecord(
        store.value(), {}, [&](const larvanto::PlaceLives::RecordView& row) {
            ItalyPlace& place = (row.kind == 'S' ? stateList : municipalityList).emplace_back();
            place.code.assign(row.code);
            place.name.assign(row.name);
            place.province.assign(row.province);
            place.begin = daysOf(row.days.begin);
            place.end = daysOf(row.days.end);
        });
    if (!lives)
        return unusable(lives.error().description);
    if (!lives.value())
        return unusable("it has no table Places, which --population italy needs");
    const auto read = larvanto::Populations::read(store.value());
    if (!read)
        return unusable(read.error().description);
    if (!read.value())
        return unusable("it has no table Populations, which --population italy needs");
    // Today's names by code. Only a row whose code is a letter and three digits can name a place
    // of Places, whose codes all are: the first row of each such code is kept, its name in one
    // text of them all, and found through a table of every such code, where sorting thousands of
    // them would take longer than reading them. The other rows are checked and let go.
    constexpr std::uint32_t Unnamed = UINT32_MAX;
    std::vector<std::uint32_t> firstNamed(26 * 1000, Unnamed);
    std::string todaysTexts;
    std::vector<std::uint32_t> todaysEnds{0};
    todaysTexts.reserve(1 << 17);
    todaysEnds.reserve(16384);
    const auto comuni = larvanto::Populations::eachTodaysName(
        store.value(), {}, [&](std::string_view code, std::string_view name) {
            const auto slot = cadastralSlot(code);
            if (!slot || firstNamed[*slot] != Unnamed)
                return;
            firstNamed[*slot] = static_cast<std::uint32_t>(todaysEnds.size() - 1);
            todaysTexts += name;
            todaysEnds.push_back(static_cast<std::uint32_t>(todaysTexts.size()));
        });
    store.value().endReadTransaction();
    if (!comuni)
        return unusable(comuni.error().description);
    const larvanto::Populations& populations = *read.value();
    const auto todaysName = [&](std::uint32_t i) {
        return std::string_view(todaysTexts)
            .substr(todaysEnds[i], todaysEnds[i + 1] - todaysEnds[i]);
    };

    const auto byCode = [](const ItalyPlace& a, const ItalyPlace& b) {
        return std::tie(a.code, a.begin) < std::tie(b.code, b.begin);
    };
    for (std::vector<ItalyPlace>* list : {&municipalityList, &stateList}) {
        if (!std::is_sorted(list->begin(), list->end(), byCode))
            std::stable_sort(list->begin(), list->end(), byCode);
    }
    for (ItalyPlace& place : stateList)
        place.weight = figures.stateWeight(place.code);
    std::vector<ItalyResidence> residences;
    residences.reserve(municipalityList.size());
    const std::int32_t stillExists = DaysFromCivil(StillExists);
    larvanto::Populations::InOrder populationOf(populations);
    for (ItalyPlace& place : municipalityList) {
        place.weight = populationOf.of(place.code).value_or(populations.median());
        place.region = figures.regionOf(place.province).value_or(NoRegion);
        if (place.end == stillExists) {
            // The first row of Comuni with the code names it.
            const auto slot = cadastralSlot(place.code);
            const std::uint32_t today = slot ? firstNamed[*slot] : Unnamed;
            residences.push_back({today != Unnamed ? std::string(todaysName(today)) : place.name,
                                  place.weight, place.region, place.code});
        }
    }
    auto tables = ItalyTables::make(std::move(municipalityList), std::move(stateList),
                                    std::move(residences), italyNames(), figures, settings);
    if (auto* error = std::get_if<std::string>(&tables))
        return unusable(*error);
    return tables;
}
