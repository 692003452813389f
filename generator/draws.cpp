#include "generator/draws.h"

#include <charconv>
#include <cmath>

namespace {

template <typename Table>
auto entryAt(const Table& table, int selector) -> typename Table::value_type {
    if (selector < 1 || selector > static_cast<int>(table.size())) {
        return {};
    }
    return table[static_cast<std::size_t>(selector - 1)];
}

void appendDecimal(std::u16string& text, int value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char* digit = digits; digit != end; ++digit) {
        text.push_back(static_cast<char16_t>(*digit));
    }
}

PoolDraw drawFromPool(RandomSource& source, std::u16string_view (*at)(int)) {
    source.reseed();
    PoolDraw draw;
    draw.scelta = drawInteger(source, 30, 1);
    draw.text = at(draw.scelta);
    return draw;
}

} // namespace

std::u16string_view givenNameAt(int scelta) {
    return entryAt(givenNamePool, scelta);
}
std::u16string_view surnameAt(int scelta) {
    return entryAt(surnamePool, scelta);
}
std::u16string_view letterAt(int sceltaLettera) {
    return entryAt(letterTable, sceltaLettera);
}
std::int16_t mobilePrefixAt(int numero) {
    return entryAt(mobilePrefixTable, numero);
}
std::u16string_view streetAt(int scelta) {
    return entryAt(streetPool, scelta);
}

std::int16_t drawInteger(RandomSource& source, int n, int k) {
    // r <= 1 - 2^-53, and r * n then rounds to a double below n, so the floor never reaches n.
    return static_cast<std::int16_t>(static_cast<int>(std::floor(source.next() * n)) + k);
}

PoolDraw drawGivenName(RandomSource& source) {
    return drawFromPool(source, &givenNameAt);
}
PoolDraw drawSurname(RandomSource& source) {
    return drawFromPool(source, &surnameAt);
}

BirthDate drawBirthDateAttempt(RandomSource& source) {
    source.reseed();
    BirthDate date;
    date.giorno = drawInteger(source, 31, 1);
    date.mese = drawInteger(source, 12, 1);
    date.anno = drawInteger(source, 2000, 1000);
    return date;
}

bool isRejectedBirthDate(const BirthDate& date) {
    const int day = date.giorno;
    const int month = date.mese;
    return (month == 2 && day > 28) || (month == 11 && day > 30) || (month == 4 && day > 30) ||
           (month == 6 && day > 30) || (month == 9 && day > 30) || date.anno > 2000 ||
           date.anno < 1940;
}

BirthDate drawBirthDate(RandomSource& source) {
    BirthDate date = drawBirthDateAttempt(source);
    while (isRejectedBirthDate(date)) {
        date = drawBirthDateAttempt(source);
    }
    return date;
}

BirthplaceLetters drawBirthplaceLetters(RandomSource& source) {
    source.reseed();
    BirthplaceLetters letters;
    letters.sceltaLettera1 = drawInteger(source, 21, 1);
    letters.sceltaLettera2 = drawInteger(source, 21, 1);
    letters.lettera1 = letterAt(letters.sceltaLettera1);
    letters.lettera2 = letterAt(letters.sceltaLettera2);
    return letters;
}

MobileNumber drawMobileNumber(RandomSource& source) {
    source.reseed();
    MobileNumber number;
    number.numero = mobilePrefixAt(drawInteger(source, 8, 1));
    appendDecimal(number.text, number.numero);
    number.text.push_back(u'-');
    for (number.conta = 0; number.conta <= 6; ++number.conta) {
        source.reseed();
        number.cifra = drawInteger(source, 9, 0);
        appendDecimal(number.text, number.cifra);
    }
    return number;
}

Residence drawResidence(RandomSource& source) {
    source.reseed();
    Residence residence;
    residence.scelta = drawInteger(source, 25, 1);
    residence.nomeVia = streetAt(residence.scelta);
    source.reseed();
    residence.numero = drawInteger(source, 200, 1);
    return residence;
}

std::u16string residenceAddressText(std::u16string_view comune, std::u16string_view nomeVia,
                                    int numero) {
    std::u16string text(comune);
    text += u" - Via ";
    text += nomeVia;
    text.push_back(u' ');
    appendDecimal(text, numero);
    return text;
}
