#pragma once

#include "core/date_value.h"

#include <string>
#include <string_view>

// The Italian tax code of a person, in 16-bit code units. Pure and total: it trims nothing and
// validates nothing. Provincia (the cadastral code of the birthplace) is appended unchanged, so the
// result has 11 + Provincia.size() + 1 units for a date with month 1-12 and day 1-59.
// Names are scanned whole, however long.
std::u16string CalcoloCodFis(std::u16string_view Cognome, std::u16string_view Nome,
                             const DateValue& DataNascita, std::u16string_view Sesso,
                             std::u16string_view Provincia);

// A name as the registry reads it for the tax code: a Latin letter with a diacritic counts as its
// base letter (Noè as Noe, Nicolò as Nicolo, Ștefan as Stefan, Łukasz as Lukasz, Muñoz as Munoz),
// in either case, by the table of core/unicode_tables.h; every other unit stays. CalcoloCodFis
// itself, as the window's procedure, counts only the letters A to Z and skips the rest, so a name
// with accents goes through this first.
std::u16string plainAccents(std::u16string_view name);

// The check letter of a code from its first 15 units (fewer count as past the end, more are not
// read), as CalcoloCodFis computes it: the one computation for the codes it makes and those it
// reads, omocodes included.
char16_t LetteraControllo(std::u16string_view codice);
