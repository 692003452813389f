#include "core/omocode.h"

#include "core/taxcode.h"

char checkLetterOf(const TaxCodeBytes& code) {
    char16_t units[15];
    for (std::size_t i = 0; i < 15; ++i)
        units[i] = static_cast<unsigned char>(code[i]);
    return static_cast<char>(LetteraControllo(std::u16string_view(units, 15)));
}

TaxCodeBytes omocode(const TaxCodeBytes& plain, int level) {
    TaxCodeBytes code = plain;
    for (int i = 0; i < level && i < MaxOmocodeLevel; ++i) {
        char& c = code[OmocodePlaces[static_cast<std::size_t>(i)]];
        if (c >= '0' && c <= '9')
            c = OmocodeLetters[static_cast<std::size_t>(c - '0')];
    }
    code[15] = checkLetterOf(code);
    return code;
}
