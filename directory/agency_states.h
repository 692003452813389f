#pragma once

#include <string_view>
#include <vector>

// A cadastral code that the revenue agency uses for a foreign state or territory.
struct AgencyState {
    std::string_view code; // Z and three digits
    std::string_view name; // as the agency writes it, in capitals
    bool current = false;  // whether the agency still gives it
};

// The lines of a list of the form of data/agency_states.tsv (the header code, name, current; then
// a code, a name and 0 or 1 a line, tab-separated, sorted by code), viewing text. Nothing when a
// line is not of that form.
std::vector<AgencyState> parseAgencyStates(std::string_view tsv);

// The list the program carries, compiled in from data/agency_states.tsv: the agency's codes do not
// depend on the directory file a run reads.
const std::vector<AgencyState>& agencyStates();
