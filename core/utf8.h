#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD, as Qt does when it encodes a
// file name.
std::string toUtf8(std::u16string_view text);

// The UTF-16 of UTF-8 bytes; a byte that starts no strict sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view bytes);

// The strict UTF-8 sequence at the start of bytes (no overlong form, no surrogate, nothing past
// U+10FFFF): its length and the code point it holds, or length 0 when bytes start with none.
struct Utf8Sequence {
    std::size_t length = 0;
    char32_t value = 0;
};

// Inline: the directory check runs it over every byte of the file's names before the first
// person is made.
inline Utf8Sequence firstUtf8Sequence(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07, least = 0x10000;
    else
        return {};
    if (bytes.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80)
            return {};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    return {length, value};
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F). Tabs and line breaks among them would
// break a one-line message and the rows of every output format.
constexpr bool isControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// Whether UTF-8 text holds a control character; a byte that starts no sequence is passed over.
inline bool holdsControl(std::string_view utf8) {
    while (!utf8.empty()) {
        const Utf8Sequence sequence = firstUtf8Sequence(utf8);
        if (sequence.length > 0 && isControlCharacter(sequence.value))
            return true;
        utf8.remove_prefix(sequence.length > 0 ? sequence.length : 1);
    }
    return false;
}
