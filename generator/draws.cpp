#include "generator/draws.h"

#include "core/decimal_text.h"

namespace {

template <typename Table>
auto entryAt(const Table& table, int selector) -> typename Table::value_type {
    if (selector < 1 || selector > static_cast<int>(table.size())) {
        return {};
    }
    return table[static_cast<std::size_t>(selector - 1)];
}

PoolDraw drawFromPool(RandomSource& source, std::u16string_view (*at)(int)) {
    source.reseed();
    PoolDraw draw;
    draw.scelta = drawInteger(source, 30, 1);
    draw.text = at(draw.scelta);
    return draw;
}

BirthDate birthDateAttempt(RandomSource& source) {
    source.reseed();
    BirthDate date;
    date.giorno = drawInteger(source, 31, 1);
    date.mese = drawInteger(source, 12, 1);
    date.anno = drawInteger(source, 2000, 1000);
    return date;
}

// The rejections of fallo, in its order. The tests are joined by | rather than ||: they have no
// side effects, and without the branches between them the loop mispredicts far less. Local, so
// that the loop of drawBirthDate inlines it: about 33 attempts make one date.
bool rejectedBirthDate(const BirthDate& date) {
    const int day = date.giorno;
    const int month = date.mese;
    return ((month == 2) & (day > 28)) | ((month == 11) & (day > 30)) |
           ((month == 4) & (day > 30)) | ((month == 6) & (day > 30)) | ((month == 9) & (day > 30)) |
           (date.anno > 2000) | (date.anno < 1940);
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

PoolDraw drawGivenName(RandomSource& source) {
    return drawFromPool(source, &givenNameAt);
}
PoolDraw drawSurname(RandomSource& source) {
    return drawFromPool(source, &surnameAt);
}

BirthDate drawBirthDateAttempt(RandomSource& source) {
    return birthDateAttempt(source);
}

bool isRejectedBirthDate(const BirthDate& date) {
    return rejectedBirthDate(date);
}

BirthDate drawBirthDate(RandomSource& source) {
    // The attempts of birthDateAttempt, tested on the year's bits first: 1939 attempts in 2000
    // fail on the year alone, and need neither their numbers nor the other tests.
    for (;;) {
        source.reseed();
        const std::uint64_t day = source.next53();
        const std::uint64_t month = source.next53();
        const std::uint64_t year = source.next53();
        if (year - FirstYearBits >= PastYearBits - FirstYearBits) {
            continue;
        }
        BirthDate date;
        date.giorno = integerOf(day, 31, 1);
        date.mese = integerOf(month, 12, 1);
        date.anno = integerOf(year, 2000, 1000);
        if (!rejectedBirthDate(date)) {
            return date;
        }
    }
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
    MobileNumber number;
    drawMobileNumber(source, number);
    return number;
}

void drawMobileNumber(RandomSource& source, MobileNumber& number) {
    // Built in place and assigned once: made in bulk, there is a number every microsecond.
    std::array<char16_t, 16> text{};
    std::size_t length = 0;
    source.reseed();
    number.numero = mobilePrefixAt(drawInteger(source, 8, 1));
    length += WriteDecimal(text.data() + length, number.numero, 1);
    text[length++] = u'-';
    for (number.conta = 0; number.conta <= 6; ++number.conta) {
        source.reseed();
        number.cifra = drawInteger(source, 9, 0);
        text[length++] = static_cast<char16_t>(u'0' + number.cifra);
    }
    number.text.assign(text.data(), length);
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
    AppendDecimal(text, numero, 1);
    return text;
}
