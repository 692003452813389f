#pragma once

#include <string_view>

// data/agency_states.tsv, compiled into the program (cmake/EmbedText.cmake): its bytes.
extern const std::string_view agencyStatesTsv;
