#include "core/vat_number.h"

char vatCheckDigit(std::string_view tenDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < tenDigits.size(); ++i) {
        int digit = tenDigits[i] - '0';
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}
