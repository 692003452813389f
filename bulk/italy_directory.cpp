#include "bulk/italy_directory.h"

#include "bulk/bulk_options.h"
#include "core/civil_days.h"
#include "core/utf8.h"
#include "directory/directory_audit.h"
#include "directory/place_lives.h"
#include "directory/populations.h"

#include <unordered_map>

namespace {

// The day a place still living ends on, as the archive writes it.
constexpr DateValue StillExists{9999, 12, 31};

struct CodeHash {
    std::size_t operator()(const std::u16string& code) const {
        return std::hash<std::u16string>{}(code);
    }
};

} // namespace

std::variant<ItalyTables, std::string> loadItaly(const std::string& path,
                                                 const ItalySettings& settings) {
    const auto unusable = [&path](const std::string& what) {
        return "cannot use the directory " + printable(path) + ": " + printable(what);
    };
    auto store = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!store)
        return unusable(store.error().description);
    if (auto audited = larvanto::DirectoryAudit{}.check(store.value()); !audited)
        return unusable(audited.error().description);
    auto lives = larvanto::PlaceLives::read(store.value());
    if (!lives)
        return unusable(lives.error().description);
    if (!lives.value())
        return unusable("it has no table Places, which --population italy needs");
    auto figures = larvanto::Populations::read(store.value());
    if (!figures)
        return unusable(figures.error().description);
    if (!figures.value())
        return unusable("it has no table Populations, which --population italy needs");
    auto comuni = larvanto::readComuniRows(store.value());
    if (!comuni)
        return unusable(comuni.error().description);

    const larvanto::Populations& populations = *figures.value();
    std::unordered_map<std::u16string, std::u16string, CodeHash> todaysNames;
    for (const larvanto::MunicipalityRecord& row : comuni.value())
        todaysNames.emplace(row.code, row.name);

    std::vector<ItalyPlace> municipalities;
    std::vector<ItalyPlace> states;
    std::vector<ItalyResidence> residences;
    for (const larvanto::PlaceLives::Place& row : lives.value()->places()) {
        ItalyPlace place;
        place.code = row.code;
        place.codeText = toUtf8(row.code);
        place.name = toUtf8(row.name);
        place.province = toUtf8(row.province);
        place.begin = DaysFromCivil(row.begin);
        place.end = DaysFromCivil(row.end);
        if (row.kind == u'S') {
            place.weight = 1;
            states.push_back(std::move(place));
            continue;
        }
        place.weight = populations.of(row.code).value_or(populations.median());
        if (row.end == StillExists) {
            const auto today = todaysNames.find(row.code);
            residences.push_back(
                {today != todaysNames.end() ? toUtf8(today->second) : place.name, place.weight});
        }
        municipalities.push_back(std::move(place));
    }
    auto tables = ItalyTables::make(std::move(municipalities), std::move(states),
                                    std::move(residences), italyNames(), settings);
    if (auto* error = std::get_if<std::string>(&tables))
        return unusable(*error);
    return tables;
}
