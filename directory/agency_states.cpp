#include "directory/agency_states.h"

#include "directory/agency_states_text.h"

namespace {

bool isStateCode(std::string_view code) {
    if (code.size() != 4 || code[0] != 'Z')
        return false;
    for (std::size_t i = 1; i < 4; ++i) {
        if (code[i] < '0' || code[i] > '9')
            return false;
    }
    return true;
}

} // namespace

std::vector<AgencyState> parseAgencyStates(std::string_view tsv) {
    constexpr std::string_view Header = "code\tname\tcurrent\n";
    if (tsv.substr(0, Header.size()) != Header)
        return {};
    tsv.remove_prefix(Header.size());
    std::vector<AgencyState> states;
    while (!tsv.empty()) {
        const std::size_t end = tsv.find('\n');
        if (end == std::string_view::npos)
            return {};
        const std::string_view line = tsv.substr(0, end);
        tsv.remove_prefix(end + 1);
        const std::size_t first = line.find('\t');
        const std::size_t last = line.rfind('\t');
        if (first == std::string_view::npos || first == last)
            return {};
        AgencyState state{line.substr(0, first), line.substr(first + 1, last - first - 1),
                          line.substr(last + 1) == "1"};
        const std::string_view current = line.substr(last + 1);
        if (!isStateCode(state.code) || state.name.empty() || (current != "0" && current != "1") ||
            (!states.empty() && states.back().code >= state.code))
            return {};
        states.push_back(state);
    }
    return states;
}

const std::vector<AgencyState>& agencyStates() {
    static const std::vector<AgencyState> states = parseAgencyStates(agencyStatesTsv);
    return states;
}
