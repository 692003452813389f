#pragma once

#include "generator/random_source.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The random field draws, free of any window: each takes the random source and reseeds exactly
// where the window procedure it serves does. Selectors are 1-based, as the window state holds
// them; every lookup is total and gives an empty text (or 0) outside its table. The views point
// into the constant tables below and stay valid for the whole program.

inline constexpr std::array<std::u16string_view, 30> givenNamePool{
    u"Marco",    u"Giulio",   u"Mario",    u"Giuseppe", u"Roberto",  u"Andrea",
    u"Federico", u"Diego",    u"Emanuele", u"Raffaele", u"Ivano",    u"Nicola",
    u"Nicola",   u"Riccardo", u"Enrico",   u"Marino",   u"Lorenzo",  u"Alfredo",
    u"Paolo",    u"Franco",   u"Daniele",  u"Gino",     u"Gianni",   u"Domenico",
    u"Fabio",    u"Stefano",  u"Marino",   u"Michele",  u"Leopoldo", u"Luca"};

inline constexpr std::array<std::u16string_view, 30> surnamePool{
    u"Cantucci",  u"Pasolini",   u"Martini",      u"Cavalli",   u"Pasotto",  u"Pari",
    u"Fattori",   u"Montali",    u"Macchiarelli", u"Rossi",     u"Bianchi",  u"Fattori",
    u"Morri",     u"Muzzopappa", u"Marini",       u"Stambrini", u"Bognetti", u"Baietti",
    u"Muschioni", u"Parisi",     u"Rabitti",      u"Salerno",   u"Alfonsi",  u"Masolini",
    u"Varindi",   u"Vandi",      u"Muletti",      u"Montecchi", u"Casenti",  u"Cantelli"};

// Lowercase, without j, k, w, x and y.
inline constexpr std::array<std::u16string_view, 21> letterTable{
    u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"l", u"m",
    u"n", u"o", u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"z"};

inline constexpr std::array<std::int16_t, 8> mobilePrefixTable{328, 347, 349, 329,
                                                               333, 338, 330, 340};

inline constexpr std::array<std::u16string_view, 25> streetPool{
    u"Picasso", u"Primavera",   u"Praga",     u"Montessori",   u"Broglio",
    u"Euterpe", u"Morte",       u"Autunno",   u"Di Maggio",    u"Abete",
    u"Ariete",  u"Del Passero", u"Cherubini", u"Del Pinguino", u"Paci",
    u"Rossa",   u"Di Mezzo",    u"Moravia",   u"Tempesta",     u"Medusa",
    u"Calente", u"Einstein",    u"Fermi",     u"Volta",        u"Serpieri"};

std::u16string_view givenNameAt(int scelta);
std::u16string_view surnameAt(int scelta);
// Selector 0 is the never-drawn third letter slot: it maps to the empty text.
std::u16string_view letterAt(int sceltaLettera);
std::int16_t mobilePrefixAt(int numero);
std::u16string_view streetAt(int scelta);

// floor(r * n) + k for the uniform r = bits53 * 2^-53.
constexpr std::int16_t integerOf(std::uint64_t bits53, int n, int k) {
    // r <= 1 - 2^-53, and r * n then rounds to a double below n, so the floor never reaches n.
    // r * n is never negative, where truncation and floor agree.
    return static_cast<std::int16_t>(static_cast<int>(RandomSource::scaled53(bits53, n)) + k);
}

// floor(r * n) + k for the next uniform r; no reseed of its own.
inline std::int16_t drawInteger(RandomSource& source, int n, int k) {
    return integerOf(source.next53(), n, k);
}

struct PoolDraw {
    std::int16_t scelta = 0;
    std::u16string_view text;
};

// One reseed each; the generation cycle draws the given name, then the surname.
PoolDraw drawGivenName(RandomSource& source);
PoolDraw drawSurname(RandomSource& source);

struct BirthDate {
    std::int16_t giorno = 0;
    std::int16_t mese = 0;
    std::int16_t anno = 0;

    friend bool operator==(const BirthDate&, const BirthDate&) = default;
};

// One attempt: a reseed, then day, month and year, unchecked.
BirthDate drawBirthDateAttempt(RandomSource& source);
bool isRejectedBirthDate(const BirthDate& date);
// Attempts until one is not rejected (about one in 33 is accepted).
BirthDate drawBirthDate(RandomSource& source);

// The smallest 53 bits of a draw whose integerOf(bits, n, 0) is value or more; the draw grows
// with its bits, so integerOf(bits, n, 0) >= value exactly from there on.
constexpr std::uint64_t leastBitsReaching(int n, int value) {
    std::uint64_t low = 0;
    std::uint64_t high = std::uint64_t{1} << 53;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (integerOf(middle, n, 0) >= value) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// An attempt's year, its third draw, lies from 1940 to 2000 exactly when the draw's 53 bits lie
// in [FirstYearBits, PastYearBits).
inline constexpr std::uint64_t FirstYearBits = leastBitsReaching(2000, 1940 - 1000);
inline constexpr std::uint64_t PastYearBits = leastBitsReaching(2000, 2001 - 1000);

struct BirthplaceLetters {
    std::int16_t sceltaLettera1 = 0;
    std::int16_t sceltaLettera2 = 0;
    std::u16string_view lettera1;
    std::u16string_view lettera2;
};

// One reseed, then both selectors; the two letters may be equal.
BirthplaceLetters drawBirthplaceLetters(RandomSource& source);

struct MobileNumber {
    std::int16_t numero = 0; // the prefix itself, not its selector
    std::int16_t cifra = 0;  // the last digit drawn
    std::int16_t conta = 0;  // 7 when the number is complete
    std::u16string text;     // prefix, "-", seven digits 0 to 8
};

// A reseed for the prefix and one before each of the seven digits.
MobileNumber drawMobileNumber(RandomSource& source);
// The same draws into number, whose text keeps its storage.
void drawMobileNumber(RandomSource& source, MobileNumber& number);

struct Residence {
    std::int16_t scelta = 0;
    std::u16string_view nomeVia;
    std::int16_t numero = 0;
};

// A reseed for the street and another for the house number 1 to 200.
Residence drawResidence(RandomSource& source);
// municipality + " - Via " + street + " " + house number; the municipality may be empty.
std::u16string residenceAddressText(std::u16string_view comune, std::u16string_view nomeVia,
                                    int numero);
