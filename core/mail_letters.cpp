#include "core/mail_letters.h"

#include "core/unicode_tables.h"

#include <algorithm>
#include <iterator>

namespace {

struct Written {
    char32_t letter;
    const char* ascii;
};

// Latin letters that have no base letter in Unicode's decompositions, as people write them in
// ASCII.
constexpr Written Others[] = {
    {0x00C6, "ae"}, {0x00D0, "d"}, {0x00D8, "o"},  {0x00DE, "th"}, {0x00DF, "ss"}, {0x00E6, "ae"},
    {0x00F0, "d"},  {0x00F8, "o"}, {0x00FE, "th"}, {0x0110, "d"},  {0x0111, "d"},  {0x0126, "h"},
    {0x0127, "h"},  {0x0131, "i"}, {0x0141, "l"},  {0x0142, "l"},  {0x0152, "oe"}, {0x0153, "oe"},
};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void appendLetter(std::string& out, char32_t point) {
    constexpr auto& bases = unicode_tables::LatinBaseLetters;
    const auto base = std::lower_bound(
        std::begin(bases), std::end(bases), point,
        [](const unicode_tables::BaseLetter& entry, char32_t c) { return entry.letter < c; });
    if (base != std::end(bases) && base->letter == point) {
        out.push_back(lower(base->base));
        return;
    }
    const auto other =
        std::find_if(std::begin(Others), std::end(Others),
                     [point](const Written& entry) { return entry.letter == point; });
    if (other != std::end(Others))
        out.append(other->ascii);
}

} // namespace

void appendMailLetters(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out.push_back(lower(static_cast<char>(c)));
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        if (i + length > utf8.size())
            break;
        char32_t point = c & (length == 2 ? 0x1fu : length == 3 ? 0x0fu : 0x07u);
        for (std::size_t k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3fu);
        appendLetter(out, point);
        i += length;
    }
}
