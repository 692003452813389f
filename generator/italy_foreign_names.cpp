#include "generator/italy_foreign_names.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace {

// 'text', for a message; appended piece by piece, as GCC 12 warns wrongly about
// "'" + std::string(text).
std::string quoted(std::string_view text) {
    std::string out(1, '\'');
    out += text;
    out += '\'';
    return out;
}

constexpr std::string_view File = "foreign_names.tsv";

[[noreturn]] void refuse(std::size_t line, const std::string& why) {
    throw std::runtime_error(std::string(File) + ":" + std::to_string(line) + ": " + why);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// The index of text in list, added with weight 0 when it is not there.
class Finder {
public:
    explicit Finder(NameList& list) : list_(list) {
        for (std::size_t i = 0; i < list.names.size(); ++i)
            index_.emplace(list.names[i].utf8, i);
    }
    std::uint32_t at(std::string_view text, std::size_t line) {
        const auto [found, added] = index_.emplace(std::string(text), list_.names.size());
        if (added)
            list_.names.push_back(parseName(text, File, line));
        return static_cast<std::uint32_t>(found->second);
    }
    std::size_t size() const { return list_.names.size(); }

private:
    NameList& list_;
    std::unordered_map<std::string, std::size_t> index_;
};

ForeignNames::Draw drawOf(const std::map<std::uint32_t, std::uint32_t>& weights,
                          const std::string& state, const char* what) {
    if (weights.empty())
        throw std::runtime_error(std::string(File) + ": " + state + " has no " + what);
    ForeignNames::Draw draw;
    std::vector<std::uint32_t> of;
    for (const auto& [index, weight] : weights) {
        draw.names.push_back(index);
        of.push_back(weight);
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
    struct Weights {
        std::map<std::uint32_t, std::uint32_t> female, male, surnamesOfWomen, surnamesOfMen;
    };
    std::map<std::string, Weights> states;
    Finder female(names.female);
    Finder male(names.male);
    Finder surnames(names.surnames);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto f = split(lines[i], '\t');
        if (f.size() != 5)
            refuse(i + 1, "not a state, a kind, a sex, a name and a weight");
        if (f[0].size() != 4 || f[0][0] != 'Z')
            refuse(i + 1, quoted(f[0]) + " is no state's code");
        std::uint32_t weight = 0;
        for (const char c : f[4]) {
            if (c < '0' || c > '9' || weight > 1'000'000)
                refuse(i + 1, "a weight that is not a whole number up to 10^6");
            weight = weight * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (weight == 0)
            refuse(i + 1, "a weight of 0 or none");
        Weights& state = states[std::string(f[0])];
        if (f[1] == "given" && (f[2] == "F" || f[2] == "M")) {
            Finder& finder = f[2] == "F" ? female : male;
            (f[2] == "F" ? state.female : state.male)[finder.at(f[3], i + 1)] = weight;
        } else if (f[1] == "surname" && (f[2] == "F" || f[2] == "M" || f[2] == "*")) {
            const std::uint32_t at = surnames.at(f[3], i + 1);
            if (f[2] != "M")
                state.surnamesOfWomen[at] = weight;
            if (f[2] != "F")
                state.surnamesOfMen[at] = weight;
        } else {
            refuse(i + 1, "not a given name of sex F or M, or a surname of sex F, M or *");
        }
    }
    names.foreign.clear();
    for (const auto& [code, w] : states) {
        names.foreign.push_back({code, drawOf(w.female, code, "women's names"),
                                 drawOf(w.male, code, "men's names"),
                                 drawOf(w.surnamesOfWomen, code, "surnames"),
                                 drawOf(w.surnamesOfMen, code, "surnames")});
    }
}
