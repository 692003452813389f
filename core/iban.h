#pragma once

#include <string_view>

// The check characters of Italian bank accounts. Every character is a capital letter or a digit.

// The national check character (CIN) of an Italian BBAN: the letter of the bank code (ABI, 5
// digits), the branch code (CAB, 5 digits) and the account (12 letters or digits), 22 characters in
// all. Characters in odd places (from 1) take the values of the odd table the tax code also uses,
// those in even places their rank (0-9, A-Z as 0-25); the sum modulo 26 is the letter.
char italianCin(std::string_view abiCabAccount);

// The two ISO 13616 check digits of an IBAN (ISO 7064 mod 97-10): the BBAN, then the country and
// "00", letters as 10 to 35, taken modulo 97; the digits are 98 minus that.
int ibanCheckDigits(std::string_view country, std::string_view bban);
