#include "generator/row_defects.h"

#include "core/cadastral_slot.h"
#include "core/civil_days.h"
#include "generator/random_source.h"

#include <algorithm>

namespace {

constexpr char FirstUnknownLetter = 'N';
constexpr int UnknownLetters = 12; // N to Y
// Sets the defects' stream apart from the blocks' sources of the same seed.
constexpr std::uint64_t DefectStream = 0x646566656374735fULL;

std::size_t among(std::uint64_t bits, std::size_t n) {
    return static_cast<std::size_t>(((bits >> 32) * n) >> 32);
}

std::int32_t dayKeyOf(std::int32_t days) {
    return DayKey(CivilFromDays(days));
}

} // namespace

DefectPlaces::DefectPlaces(std::vector<Life> lives, const DateValue& today)
    : known_(CadastralSlots) {
    std::stable_sort(lives.begin(), lives.end(),
                     [](const Life& a, const Life& b) { return a.code < b.code; });
    for (std::size_t i = 0; i < lives.size();) {
        Entry entry{lives[i].code, lives[i].begin, lives[i].end, lives[i].row};
        std::int32_t latest = lives[i].begin;
        for (; i < lives.size() && lives[i].code == entry.code; ++i) {
            entry.first = std::min(entry.first, lives[i].begin);
            entry.last = std::max(entry.last, lives[i].end);
            if (lives[i].begin >= latest) {
                latest = lives[i].begin;
                entry.row = lives[i].row;
            }
        }
        const int slot = cadastralSlot(std::string_view(entry.code.data(), 4));
        if (slot >= 0)
            known_[static_cast<std::size_t>(slot)] = true;
        byLast_.push_back(entry);
        if (entry.first <= DayKey(today))
            byFirst_.push_back(entry);
    }
    std::stable_sort(byLast_.begin(), byLast_.end(),
                     [](const Entry& a, const Entry& b) { return a.last < b.last; });
    std::stable_sort(byFirst_.begin(), byFirst_.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    const auto first = known_.begin() + (FirstUnknownLetter - 'A') * 1000;
    unknownCodes_ =
        static_cast<std::size_t>(std::count(first, first + UnknownLetters * 1000, false));
}

DefectPlaces DefectPlaces::fromRecords(const std::vector<larvanto::PlaceLives::Record>& records,
                                       const DateValue& today) {
    std::vector<Life> lives;
    lives.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        if (record.code.size() != 4)
            continue;
        Life life{{}, record.days.begin, record.days.end, static_cast<std::uint32_t>(i)};
        std::copy_n(record.code.begin(), 4, life.code.begin());
        lives.push_back(life);
    }
    return DefectPlaces(std::move(lives), today);
}

DefectPlaces DefectPlaces::fromItaly(const std::vector<ItalyPlace>& places,
                                     const DateValue& today) {
    std::vector<Life> lives;
    lives.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const ItalyPlace& place = places[i];
        if (place.code.size() != 4)
            continue;
        Life life{{}, dayKeyOf(place.begin), dayKeyOf(place.end), static_cast<std::uint32_t>(i)};
        std::copy_n(place.code.begin(), 4, life.code.begin());
        lives.push_back(life);
    }
    return DefectPlaces(std::move(lives), today);
}

bool DefectPlaces::knows(std::string_view code) const {
    const int slot = cadastralSlot(code);
    return slot >= 0 && known_[static_cast<std::size_t>(slot)];
}

std::optional<DefectPlaces::Code> DefectPlaces::unknownCode(std::uint64_t bits) const {
    if (unknownCodes_ == 0)
        return std::nullopt;
    constexpr std::size_t Codes = UnknownLetters * 1000;
    constexpr std::size_t First = (FirstUnknownLetter - 'A') * 1000;
    std::size_t at = among(bits, Codes);
    while (!known_.empty() && known_[First + at])
        at = (at + 1) % Codes;
    Code code{};
    code[0] = static_cast<char>(FirstUnknownLetter + at / 1000);
    code[1] = static_cast<char>('0' + at / 100 % 10);
    code[2] = static_cast<char>('0' + at / 10 % 10);
    code[3] = static_cast<char>('0' + at % 10);
    return code;
}

std::optional<DefectPlaces::Choice> DefectPlaces::endedBy(std::int32_t day,
                                                          std::uint64_t bits) const {
    const auto end = std::upper_bound(byLast_.begin(), byLast_.end(), day,
                                      [](std::int32_t d, const Entry& e) { return d < e.last; });
    const auto count = static_cast<std::size_t>(end - byLast_.begin());
    if (count == 0)
        return std::nullopt;
    const Entry& entry = byLast_[among(bits, count)];
    return Choice{entry.code, entry.row};
}

std::optional<DefectPlaces::Choice> DefectPlaces::beganAfter(std::int32_t day,
                                                             std::uint64_t bits) const {
    const auto begin = std::upper_bound(byFirst_.begin(), byFirst_.end(), day,
                                        [](std::int32_t d, const Entry& e) { return d < e.first; });
    const auto count = static_cast<std::size_t>(byFirst_.end() - begin);
    if (count == 0)
        return std::nullopt;
    const Entry& entry = *(begin + static_cast<std::ptrdiff_t>(among(bits, count)));
    return Choice{entry.code, entry.row};
}

RowDefects::RowDefects(std::uint64_t seed, std::uint32_t share, const DefectPlaces& places,
                       const DateValue& today)
    : key_(splitMix64(seed ^ DefectStream)), threshold_((std::uint64_t{share} << 32) / ShareScale),
      places_(&places), today_(DayKey(today)) {}

RowDefect RowDefects::of(std::uint64_t index, std::u16string_view code16,
                         const DateValue& birth) const {
    RowDefect defect;
    // The row's own stream: the index-th output of SplitMix64 from the key, then outputs of
    // SplitMix64 from each output.
    std::uint64_t bits = splitMix64(key_ + index * SplitMix64Gamma);
    if ((bits >> 32) >= threshold_ || code16.size() != 16)
        return defect;
    TaxCodeBytes code{};
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code16[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return defect;
        code[i] = static_cast<char>(c);
    }
    const auto next = [&bits] { return bits = splitMix64(bits); };

    // The days the code stands for: the birth date, and the same day of the other century when
    // the calendar has it by today.
    const int otherYear = birth.year < 2000 ? birth.year + 100 : birth.year - 100;
    std::int32_t earliest = DayKey(birth);
    std::int32_t latest = earliest;
    if (IsRealDate(otherYear, birth.month, birth.day) &&
        DayKey(otherYear, birth.month, birth.day) <= today_) {
        const std::int32_t other = DayKey(otherYear, birth.month, birth.day);
        earliest = std::min(earliest, other);
        latest = std::max(latest, other);
    }

    // A kind that the row cannot take (no place ended before its birth, say) is drawn again.
    auto kind = static_cast<CodeDefect>(1 + among(bits << 32, CodeDefectKinds));
    for (;;) {
        std::optional<DefectPlaces::Code> place;
        if (kind == CodeDefect::Place) {
            place = places_->unknownCode(next());
        } else if (kind == CodeDefect::PlaceDate || kind == CodeDefect::PlaceLater) {
            const auto choice = kind == CodeDefect::PlaceDate ? places_->endedBy(earliest, next())
                                                              : places_->beganAfter(latest, next());
            if (choice) {
                place = choice->code;
                defect.placeRow = choice->row;
            }
        }
        const bool needsPlace = kind == CodeDefect::Place || kind == CodeDefect::PlaceDate ||
                                kind == CodeDefect::PlaceLater;
        if (!needsPlace || place) {
            defect.kind = kind;
            defect.code =
                withDefect(code, kind, next(),
                           place ? std::string_view(place->data(), 4) : std::string_view());
            return defect;
        }
        kind = static_cast<CodeDefect>(1 + among(next(), CodeDefectKinds));
    }
}
