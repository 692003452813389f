#pragma once

#include <string_view>

// The check digit of an Italian VAT number (partita IVA) from its first ten digits: the seven of
// the holder's number and the three of the office. Luhn's rule: the digits in odd places (from 1)
// count as they are, those in even places doubled, less 9 when that is more than 9; the check digit
// brings the sum to a multiple of 10.
char vatCheckDigit(std::string_view tenDigits);
