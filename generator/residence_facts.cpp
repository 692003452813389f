#include "generator/residence_facts.h"

#include "generator/name_texts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string_view code;
    ResidenceFacts facts;
};

std::string_view field(std::string_view& line) {
    const std::size_t tab = line.find('\t');
    const std::string_view value = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    return value;
}

// The lines of a checked-in TSV after its header.
template <typename Each> void eachLine(std::string_view text, Each each) {
    text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        each(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

std::vector<Entry> parse() {
    std::vector<Entry> entries;
    eachLine(residencesTsv, [&](std::string_view line) {
        Entry entry;
        entry.code = field(line);
        entry.facts.istatCode = field(line);
        entry.facts.province = field(line);
        entry.facts.region = field(line);
        entries.push_back(entry);
    });
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.code < b.code; });
    // Postcodes by ISTAT code.
    std::vector<std::pair<std::string_view, std::string_view>> postcodes;
    eachLine(postcodesTsv, [&](std::string_view line) {
        const std::string_view istat = field(line);
        postcodes.emplace_back(istat, field(line));
    });
    std::sort(postcodes.begin(), postcodes.end());
    for (Entry& entry : entries) {
        auto found = std::lower_bound(
            postcodes.begin(), postcodes.end(),
            std::pair<std::string_view, std::string_view>(entry.facts.istatCode, {}));
        for (; found != postcodes.end() && found->first == entry.facts.istatCode; ++found)
            entry.facts.postcodes.push_back(found->second);
    }
    return entries;
}

} // namespace

const ResidenceFacts* residenceFactsOf(std::string_view cadastralCode) {
    static const std::vector<Entry> entries = parse();
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), cadastralCode,
        [](const Entry& entry, std::string_view code) { return entry.code < code; });
    return found != entries.end() && found->code == cadastralCode ? &found->facts : nullptr;
}
