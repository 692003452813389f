#include "core/printable.h"

#include "core/utf8.h"

namespace {

// The length of the UTF-8 sequence at the start of bytes that is valid and printable, or 0.
std::size_t printableSequence(std::string_view bytes) {
    const Utf8Sequence sequence = firstUtf8Sequence(bytes);
    return isControlCharacter(sequence.value) ? 0 : sequence.length;
}

} // namespace

std::string printable(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    while (!bytes.empty()) {
        const std::size_t length = printableSequence(bytes);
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
