#pragma once

#include <cstddef>
#include <string>

// Room for the longest text WriteDecimal can give with minDigits up to 19.
inline constexpr std::size_t kMaxDecimalUnits = 20;

// Writes value in decimal, zero-padded to at least minDigits (at most 19) digits, to out and
// returns the number of units written; a negative value gets a leading '-' before the padded
// digits, as a "0000" number format writes it.
std::size_t WriteDecimal(char16_t* out, long long value, int minDigits);

void AppendDecimal(std::u16string& out, long long value, int minDigits);
