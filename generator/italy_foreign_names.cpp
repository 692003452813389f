#include "generator/italy_foreign_names.h"

#include "generator/list_rows.h"
#include "generator/text_split.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace {

constexpr std::string_view File = "foreign_names.tsv";

[[noreturn]] void refuse(std::size_t line, const std::string& why) {
    throw std::runtime_error(std::string(File) + ":" + std::to_string(line) + ": " + why);
}

// The index of text in list, added with weight 0 when it is not there. The keys are views, of the
// list's own names or of the lines read: the list has room for every line reserved first, so its
// names never move while the finder lives, and no key is copied.
class Finder {
public:
    Finder(NameList& list, std::size_t lines) : list_(list) {
        list.names.reserve(list.names.size() + lines);
        index_.reserve(list.names.size() + lines);
        for (std::size_t i = 0; i < list.names.size(); ++i)
            index_.emplace(list.names[i].utf8, i);
    }
    std::uint32_t at(std::string_view text, std::size_t line) {
        const auto [found, added] = index_.emplace(text, list_.names.size());
        if (added)
            list_.names.push_back(parseName(text, File, line));
        return static_cast<std::uint32_t>(found->second);
    }
    std::size_t size() const { return list_.names.size(); }

private:
    NameList& list_;
    std::unordered_map<std::string_view, std::size_t> index_;
};

// One line's weight for a name in one of a state's four lists. A later line for the same name of
// the same list takes the place of an earlier one.
struct Entry {
    std::uint32_t state; // the code's four bytes, ordered as the codes are
    std::uint32_t list;  // 0 women's names, 1 men's, 2 surnames of women, 3 of men
    std::uint32_t index; // into the list's names
    std::uint32_t line;
    std::uint32_t weight;
};

std::uint32_t packedState(std::string_view code) {
    std::uint32_t key = 0;
    for (const char c : code)
        key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

std::string stateCode(std::uint32_t key) {
    return {static_cast<char>(key >> 24), static_cast<char>(key >> 16), static_cast<char>(key >> 8),
            static_cast<char>(key)};
}

// The draw of entries, one state's list in the order of index with one entry per index.
ForeignNames::Draw drawOf(std::span<const Entry> entries, const std::string& state,
                          const char* what) {
    if (entries.empty())
        throw std::runtime_error(std::string(File) + ": " + state + " has no " + what);
    ForeignNames::Draw draw;
    std::vector<std::uint32_t> of;
    draw.names.reserve(entries.size());
    of.reserve(entries.size());
    for (const Entry& entry : entries) {
        draw.names.push_back(entry.index);
        of.push_back(entry.weight);
    }
    draw.draw = AliasTable(of);
    return draw;
}

} // namespace

void addForeignNames(ItalyNames& names, std::string_view list) {
    if (list.empty() || list.back() != '\n')
        refuse(1, "no line end at the end");
    list.remove_suffix(1);
    const auto lines = split(list, '\n');
    if (lines.front() != "state\tkind\tsex\tname\tweight")
        refuse(1, "the header is not state, kind, sex, name, weight");
    // Every line's entries, put in order afterwards: a few thousand small maps would cost more.
    std::vector<Entry> entries;
    entries.reserve(2 * lines.size());
    // The most names each list can gain, for the finders' room; lines of other forms are refused
    // below.
    std::size_t givenFemale = 0, givenMale = 0, surnameLines = 0;
    std::array<std::string_view, 5> f;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (splitFields(lines[i], '\t', f) != 5)
            continue;
        givenFemale += f[1] == "given" && f[2] == "F";
        givenMale += f[1] == "given" && f[2] == "M";
        surnameLines += f[1] == "surname";
    }
    Finder female(names.female, givenFemale);
    Finder male(names.male, givenMale);
    Finder surnames(names.surnames, surnameLines);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (splitFields(lines[i], '\t', f) != 5)
            refuse(i + 1, "not a state, a kind, a sex, a name and a weight");
        if (f[0].size() != 4 || f[0][0] != 'Z')
            refuse(i + 1, quotedText(f[0]) + " is no state's code");
        std::uint32_t weight = 0;
        for (const char c : f[4]) {
            if (c < '0' || c > '9' || weight > 1'000'000)
                refuse(i + 1, "a weight that is not a whole number up to 10^6");
            weight = weight * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (weight == 0)
            refuse(i + 1, "a weight of 0 or none");
        const std::uint32_t state = packedState(f[0]);
        const auto line = static_cast<std::uint32_t>(i);
        if (f[1] == "given" && (f[2] == "F" || f[2] == "M")) {
            Finder& finder = f[2] == "F" ? female : male;
            entries.push_back({state, f[2] == "F" ? 0U : 1U, finder.at(f[3], i + 1), line, weight});
        } else if (f[1] == "surname" && (f[2] == "F" || f[2] == "M" || f[2] == "*")) {
            const std::uint32_t at = surnames.at(f[3], i + 1);
            if (f[2] != "M")
                entries.push_back({state, 2, at, line, weight});
            if (f[2] != "F")
                entries.push_back({state, 3, at, line, weight});
        } else {
            refuse(i + 1, "not a given name of sex F or M, or a surname of sex F, M or *");
        }
    }
    const auto order = [](const Entry& a, const Entry& b) {
        return std::tie(a.state, a.list, a.index, a.line) <
               std::tie(b.state, b.list, b.index, b.line);
    };
    std::sort(entries.begin(), entries.end(), order);
    // The last line of each name in each list stands.
    const auto sameName = [](const Entry& a, const Entry& b) {
        return a.state == b.state && a.list == b.list && a.index == b.index;
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && sameName(entries[i], entries[i + 1]))
            continue;
        entries[kept++] = entries[i];
    }
    entries.resize(kept);
    names.foreign.clear();
    constexpr std::array<const char*, 4> what = {"women's names", "men's names", "surnames",
                                                 "surnames"};
    for (auto first = entries.begin(); first != entries.end();) {
        const std::uint32_t state = first->state;
        const auto last = std::find_if(first, entries.end(),
                                       [state](const Entry& e) { return e.state != state; });
        const std::string code = stateCode(state);
        std::array<ForeignNames::Draw, 4> draws;
        auto from = first;
        for (std::uint32_t kind = 0; kind < 4; ++kind) {
            const auto to =
                std::find_if(from, last, [kind](const Entry& e) { return e.list != kind; });
            draws[kind] = drawOf(std::span<const Entry>(entries.data() + (from - entries.begin()),
                                                        static_cast<std::size_t>(to - from)),
                                 code, what[kind]);
            from = to;
        }
        names.foreign.push_back({code, std::move(draws[0]), std::move(draws[1]),
                                 std::move(draws[2]), std::move(draws[3])});
        first = last;
    }
}
