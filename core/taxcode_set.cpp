#include "core/taxcode_set.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view MonthLetters = "ABCDEHLMPRST";
constexpr int CountShift = 61;
constexpr std::uint64_t MinSlots = 16;
__extension__ typedef unsigned __int128 Wide;

bool letterAt(const TaxCodeBytes& code, std::size_t at, std::uint64_t& value) {
    const char c = code[at];
    if (c < 'A' || c > 'Z')
        return false;
    value = value * 26 + static_cast<std::uint64_t>(c - 'A');
    return true;
}

bool digitAt(const TaxCodeBytes& code, std::size_t at, std::uint64_t& value) {
    const char c = code[at];
    if (c < '0' || c > '9')
        return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return true;
}

// A slot's place in the table: the key's bits mixed (the MurmurHash3 finalizer), then mapped
// onto 0 to slots - 1 by the high half of a product, which needs no power of two.
std::uint64_t mix(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return key;
}

} // namespace

std::optional<std::uint64_t> packPlainCode(const TaxCodeBytes& plain) {
    std::uint64_t value = 0;
    for (std::size_t at = 0; at < 6; ++at) {
        if (!letterAt(plain, at, value))
            return std::nullopt;
    }
    std::uint64_t year = 0;
    if (!digitAt(plain, 6, year) || !digitAt(plain, 7, year))
        return std::nullopt;
    value = value * 100 + year;
    const std::size_t month = MonthLetters.find(plain[8]);
    if (month == std::string_view::npos)
        return std::nullopt;
    value = value * 12 + month;
    std::uint64_t day = 0;
    if (!digitAt(plain, 9, day) || !digitAt(plain, 10, day) || day < 1 || day > 71)
        return std::nullopt;
    value = value * 71 + (day - 1);
    if (!letterAt(plain, 11, value))
        return std::nullopt;
    for (std::size_t at = 12; at < 15; ++at) {
        if (!digitAt(plain, at, value))
            return std::nullopt;
    }
    return value;
}

void TaxCodeSet::Free::operator()(std::uint64_t* slots) const {
    std::free(slots);
}

std::uint64_t TaxCodeSet::slotsFor(std::uint64_t codes) {
    const auto slots = static_cast<std::uint64_t>(std::ceil(static_cast<double>(codes) / MaxLoad));
    return slots < MinSlots ? MinSlots : slots + 1;
}

std::optional<TaxCodeSet> TaxCodeSet::create(std::uint64_t slots) {
    slots = slots < MinSlots ? MinSlots : slots;
    if (slots > SIZE_MAX / sizeof(std::uint64_t))
        return std::nullopt;
    // calloc takes a large block straight from the system as zero pages that cost nothing
    // until written.
    auto* table = static_cast<std::uint64_t*>(std::calloc(slots, sizeof(std::uint64_t)));
    if (!table)
        return std::nullopt;
    return TaxCodeSet(table, slots);
}

TaxCodeSet::TaxCodeSet(std::uint64_t* slots, std::uint64_t count)
    : table_(slots), slots_(count),
      limit_(static_cast<std::uint64_t>(static_cast<double>(count) * MaxLoad)) {}

std::uint64_t TaxCodeSet::home(std::uint64_t key) const {
    return static_cast<std::uint64_t>((static_cast<Wide>(mix(key)) * slots_) >> 64);
}

std::optional<int> TaxCodeSet::give(std::uint64_t key) {
    const std::uint64_t stored = (key & KeyMask) + 1;
    std::uint64_t at = home(stored);
    for (;;) {
        std::uint64_t& slot = table_[at];
        if (slot == 0)
            break;
        if ((slot & KeyMask) == stored) {
            const auto given = static_cast<int>(slot >> CountShift) + 1;
            if (given > MaxOmocodeLevel)
                return std::nullopt;
            slot += std::uint64_t{1} << CountShift;
            return given;
        }
        at = at + 1 == slots_ ? 0 : at + 1;
    }
    if (size_ + 1 > limit_) {
        if (!grow()) {
            outOfMemory_ = true;
            return std::nullopt;
        }
        at = home(stored);
        while (table_[at] != 0)
            at = at + 1 == slots_ ? 0 : at + 1;
    }
    table_[at] = stored;
    ++size_;
    return 0;
}

bool TaxCodeSet::grow() {
    std::optional<TaxCodeSet> bigger = create(slots_ + slots_ / 2);
    if (!bigger)
        return false;
    for (std::uint64_t i = 0; i < slots_; ++i) {
        const std::uint64_t slot = table_[i];
        if (slot == 0)
            continue;
        std::uint64_t at = bigger->home(slot & KeyMask);
        while (bigger->table_[at] != 0)
            at = at + 1 == bigger->slots_ ? 0 : at + 1;
        bigger->table_[at] = slot;
    }
    bigger->size_ = size_;
    *this = std::move(*bigger);
    return true;
}
