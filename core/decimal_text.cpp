#include "core/decimal_text.h"

std::size_t WriteDecimal(char16_t* out, long long value, int minDigits) {
    // Built from the unsigned magnitude so that the most negative value has no overflow.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    char16_t digits[kMaxDecimalUnits];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t n = 0;
    if (value < 0) {
        out[n++] = u'-';
    }
    for (int pad = count; pad < minDigits; ++pad) {
        out[n++] = u'0';
    }
    while (count > 0) {
        out[n++] = digits[--count];
    }
    return n;
}

void AppendDecimal(std::u16string& out, long long value, int minDigits) {
    char16_t text[kMaxDecimalUnits];
    out.append(text, WriteDecimal(text, value, minDigits));
}
