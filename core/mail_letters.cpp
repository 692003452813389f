#include "core/mail_letters.h"

namespace {

// U+00C0 to U+00FF as plain letters; _ for the two signs among them (x and the division sign).
constexpr char Latin1[] = "aaaaaaaceeeeiiiidnooooo_ouuuuyts"
                          "aaaaaaaceeeeiiiidnooooo_ouuuuyty";

// U+0100 to U+017F, Latin Extended-A, mostly a capital and its small letter in turn.
constexpr char ExtendedA[] = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkklllllll"
                             "lllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

} // namespace

void appendMailLetters(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                out.push_back(static_cast<char>(c - 'A' + 'a'));
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        if (i + length > utf8.size())
            length = utf8.size() - i;
        if (length == 2) {
            const unsigned point =
                ((c & 0x1fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3fu);
            char plain = 0;
            if (point >= 0xc0 && point <= 0xff)
                plain = Latin1[point - 0xc0];
            else if (point >= 0x100 && point <= 0x17f)
                plain = ExtendedA[point - 0x100];
            if (point == 0xdf)
                out.append("ss");
            else if (point == 0xc6 || point == 0xe6)
                out.append("ae");
            else if (plain && plain != '_')
                out.push_back(plain);
        }
        i += length;
    }
}
