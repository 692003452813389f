#pragma once

#include "core/date_value.h"
#include "generator/italy_person.h"

#include <cstdint>
#include <optional>

// What a run asks of the population italy, as the command line and the library take it.
struct ItalyChoices {
    std::optional<char> sex; // 'M' or 'F'; both when unset
    // Birth years, inclusive; all of today's residents' when unset.
    std::optional<int> bornFrom;
    std::optional<int> bornTo;
    // Ages on today's date, inclusive, when set.
    std::optional<int> youngest;
    std::optional<int> oldest;
    std::optional<std::uint32_t> abroad; // in millionths; the default share when unset
};

// The settings those choices make on that day, with the shares compiled in for the rest.
ItalySettings italySettings(const ItalyChoices& choices, const DateValue& today);
