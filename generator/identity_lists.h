#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The lists the identity fields are drawn from, with their weights (relative to the others of the
// list). Each is our compilation; data/README.md says what each follows.
struct WeightedText {
    std::string_view text;
    std::uint32_t weight;
};

// Streets, kind and name, weighted by about how many municipalities have one.
std::span<const WeightedText> streetNames();
// Bank codes (ABI) of banks with branches in Italy, weighted by about their share of accounts.
std::span<const WeightedText> bankCodes();
// Free-mail domains, weighted by their share of Italian users' addresses.
std::span<const WeightedText> mailDomains();
// Certified-mail (PEC) providers' domains for persons, by share.
std::span<const WeightedText> certifiedMailDomains();
