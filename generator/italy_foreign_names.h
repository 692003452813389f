#pragma once

#include "generator/italy_names.h"

#include <string_view>

// Adds the given names and surnames of foreign citizens to names, from the list
// `state<TAB>kind<TAB>sex<TAB>name<TAB>weight` (kind given or surname; sex F or M, or * for a
// surname of both), each state's names in Latin letters as Italian registries write them. A name
// already in a list is not added twice. A fault throws std::runtime_error naming the line.
void addForeignNames(ItalyNames& names, std::string_view list);
