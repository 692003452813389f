#include "core/printable.h"

#include "core/unicode_tables.h"
#include "core/utf8.h"

#include <algorithm>
#include <iterator>

namespace {

// The length of the UTF-8 sequence at the start of bytes that is valid and printable (and, with
// shown, not invisible), or 0.
std::size_t printableSequence(std::string_view bytes, bool shown) {
    const Utf8Sequence sequence = firstUtf8Sequence(bytes);
    if (isControlCharacter(sequence.value) || (shown && isInvisibleCharacter(sequence.value)))
        return 0;
    return sequence.length;
}

std::string escaped(std::string_view bytes, bool shown) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    while (!bytes.empty()) {
        const std::size_t length = printableSequence(bytes, shown);
        if (length > 0) {
            out.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[0]);
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
        bytes.remove_prefix(1);
    }
    return out;
}

} // namespace

bool isInvisibleCharacter(char32_t c) {
    constexpr auto& ranges = unicode_tables::InvisibleCharacters;
    if (c < ranges[0].first)
        return false;
    const auto* after = std::upper_bound(
        std::begin(ranges), std::end(ranges), c,
        [](char32_t point, const unicode_tables::CodeRange& range) { return point < range.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

std::string printable(std::string_view bytes) {
    return escaped(bytes, false);
}

std::string visible(std::string_view bytes) {
    return escaped(bytes, true);
}
