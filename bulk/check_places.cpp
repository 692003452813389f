#include "bulk/check_places.h"

#include "bulk/bulk_options.h"
#include "directory/municipality_store.h"

namespace {

constexpr int Slots = 26 * 1000;

} // namespace

int CheckPlaces::slotOf(std::string_view code) {
    if (code.size() != 4 || code[0] < 'A' || code[0] > 'Z')
        return -1;
    int slot = code[0] - 'A';
    for (std::size_t i = 1; i < 4; ++i) {
        if (code[i] < '0' || code[i] > '9')
            return -1;
        slot = slot * 10 + (code[i] - '0');
    }
    return slot;
}

CheckPlaces::CheckPlaces(const larvanto::PlaceLives& lives, const larvanto::PlaceNames& names)
    : entryOf_(Slots, -1) {
    for (const larvanto::PlaceNames::Place& place : names.places()) {
        const int slot = slotOf(place.code);
        // Both readers take only codes of a capital letter and three digits, one a code here.
        if (slot < 0)
            continue;
        entryOf_[static_cast<std::size_t>(slot)] = static_cast<int>(entries_.size());
        const std::u16string code(place.code.begin(), place.code.end());
        const auto days = lives.spans(code);
        entries_.push_back({place.name, place.province, place.state, {days.begin(), days.end()}});
    }
}

std::variant<CheckPlaces, std::string> CheckPlaces::load(const std::string& path) {
    const auto unusable = [&path](const std::string& what) {
        return "cannot use the directory " + printable(path) + ": " + printable(what);
    };
    auto store = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!store)
        return unusable(store.error().description);
    auto lives = larvanto::PlaceLives::read(store.value());
    if (!lives)
        return unusable(lives.error().description);
    if (!lives.value())
        return unusable("it has no table Places, the places' lives that --check needs");
    auto names = larvanto::PlaceNames::read(store.value());
    if (!names)
        return unusable(names.error().description);
    if (!names.value())
        return unusable("its table Places is gone");
    return CheckPlaces(*lives.value(), *names.value());
}

std::optional<PlaceRegister::Place> CheckPlaces::find(std::string_view code) const {
    const int slot = slotOf(code);
    const int entry = slot < 0 ? -1 : entryOf_[static_cast<std::size_t>(slot)];
    if (entry < 0)
        return std::nullopt;
    const Entry& e = entries_[static_cast<std::size_t>(entry)];
    return Place{e.name, e.province, e.state};
}

bool CheckPlaces::existedOn(std::string_view code, const DateValue& date) const {
    const int slot = slotOf(code);
    const int entry = slot < 0 ? -1 : entryOf_[static_cast<std::size_t>(slot)];
    if (entry < 0)
        return false;
    const std::int32_t day = DayKey(date);
    for (const larvanto::PlaceLives::Span& span : entries_[static_cast<std::size_t>(entry)].spans) {
        if (span.holds(day))
            return true;
    }
    return false;
}
