#include "directory/check_places.h"

#include "core/cadastral_slot.h"
#include "core/printable.h"
#include "directory/municipality_store.h"

#include <algorithm>
#include <iterator>
#include <limits>

CheckPlaces::CheckPlaces(const std::vector<larvanto::PlaceLives::Record>& records,
                         const std::vector<AgencyState>& agency)
    : rangeOf_(CadastralSlots) {
    for (const larvanto::PlaceLives::Record& record : records) {
        const int slot = cadastralSlot(record.code);
        // The reader takes only codes of a capital letter and three digits.
        if (slot >= 0)
            ++rangeOf_[static_cast<std::size_t>(slot)].count;
    }
    // The agency's codes that the table lacks; the list holds each code once.
    std::vector<const AgencyState*> added;
    for (const AgencyState& state : agency) {
        Range& range = rangeOf_[static_cast<std::size_t>(cadastralSlot(state.code))];
        if (range.count == 0) {
            range.count = 1;
            added.push_back(&state);
        }
    }
    std::int32_t first = 0;
    for (Range& range : rangeOf_) {
        range.first = first;
        first += range.count;
        range.count = 0;
    }
    periods_.resize(static_cast<std::size_t>(first));
    // The records come by code, then begin, so each code's periods stay by begin.
    for (const larvanto::PlaceLives::Record& record : records) {
        const int slot = cadastralSlot(record.code);
        if (slot < 0)
            continue;
        Range& range = rangeOf_[static_cast<std::size_t>(slot)];
        periods_[static_cast<std::size_t>(range.first + range.count++)] = {
            record.days, record.name, record.province, record.kind == 'S', false};
    }
    constexpr larvanto::PlaceLives::Span AllTime{std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()};
    for (const AgencyState* state : added) {
        Range& range = rangeOf_[static_cast<std::size_t>(cadastralSlot(state->code))];
        periods_[static_cast<std::size_t>(range.first + range.count++)] = {
            AllTime, std::string(state->name), "EE", true, true};
    }
    for (const Range& range : rangeOf_) {
        std::int32_t endsBy = std::numeric_limits<std::int32_t>::min();
        for (std::int32_t i = 0; i < range.count; ++i) {
            Period& period = periods_[static_cast<std::size_t>(range.first + i)];
            endsBy = std::max(endsBy, period.days.end);
            period.endsBy = endsBy;
        }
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

std::span<const CheckPlaces::Period> CheckPlaces::periodsOf(std::string_view code) const {
    const int slot = cadastralSlot(code);
    if (slot < 0)
        return {};
    const Range range = rangeOf_[static_cast<std::size_t>(slot)];
    return {periods_.data() + range.first, static_cast<std::size_t>(range.count)};
}

std::optional<PlaceRegister::Place> CheckPlaces::find(std::string_view code) const {
    const std::span<const Period> periods = periodsOf(code);
    if (periods.empty())
        return std::nullopt;
    return placeOf(periods.back());
}

// Those that began by a day come first; the first of them to end after it ends by then at the
// latest, so endsBy, which only grows, finds it.
const CheckPlaces::Period* CheckPlaces::periodOn(std::string_view code, std::int32_t day) const {
    const std::span<const Period> periods = periodsOf(code);
    const auto begun = std::partition_point(periods.begin(), periods.end(),
                                            [day](const Period& p) { return p.days.begin <= day; });
    const auto first = std::partition_point(periods.begin(), begun,
                                            [day](const Period& p) { return p.endsBy <= day; });
    return first == begun ? nullptr : &*first;
}

bool CheckPlaces::existedOn(std::string_view code, const DateValue& date) const {
    return periodOn(code, DayKey(date)) != nullptr;
}

bool CheckPlaces::existedAfter(std::string_view code, const DateValue& date,
                               const DateValue& today) const {
    const std::int32_t after = DayKey(date) + 1;
    const std::int32_t last = DayKey(today);
    if (after > last)
        return false;
    // Some period that began by the last day ended after the first.
    const std::span<const Period> periods = periodsOf(code);
    const auto begun = std::partition_point(
        periods.begin(), periods.end(), [last](const Period& p) { return p.days.begin <= last; });
    return begun != periods.begin() && std::prev(begun)->endsBy > after;
}

std::optional<PlaceRegister::Place> CheckPlaces::placeOn(std::string_view code,
                                                         const DateValue& date) const {
    const std::span<const Period> periods = periodsOf(code);
    if (periods.empty())
        return std::nullopt;
    const Period* period = periodOn(code, DayKey(date));
    return placeOf(period ? *period : periods.back());
}
