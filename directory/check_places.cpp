#include "directory/check_places.h"

#include "core/printable.h"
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

CheckPlaces::CheckPlaces(const std::vector<larvanto::PlaceLives::Record>& records)
    : entryOf_(Slots, -1) {
    // By code, then begin: a code's rows come together, its latest last.
    for (const larvanto::PlaceLives::Record& record : records) {
        const int slot = slotOf(record.code);
        // The reader takes only codes of a capital letter and three digits.
        if (slot < 0)
            continue;
        int& entry = entryOf_[static_cast<std::size_t>(slot)];
        if (entry < 0) {
            entry = static_cast<int>(entries_.size());
            entries_.emplace_back();
        }
        Entry& place = entries_[static_cast<std::size_t>(entry)];
        place.name = record.name;
        place.province = record.province;
        place.state = record.kind == 'S';
        place.spans.push_back(record.days);
    }
}

std::variant<CheckPlaces, std::string> CheckPlaces::load(const std::string& path) {
    const auto unusable = [&path](const std::string& what) {
        return "cannot use the directory " + printable(path) + ": " + printable(what);
    };
    auto store = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!store)
        return unusable(store.error().description);
    // One read of table Places gives both the days and the names.
    auto records = larvanto::PlaceLives::records(store.value());
    if (!records)
        return unusable(records.error().description);
    if (!records.value())
        return unusable("it has no table Places, the places' lives that --check needs");
    return CheckPlaces(*records.value());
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
