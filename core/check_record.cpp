#include "core/check_record.h"

#include "core/printable.h"

namespace {

constexpr std::size_t ShownOfTooLong = 32;

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char* writeDate(char* at, const DateValue& date) {
    const auto digits = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += width;
    };
    digits(date.year, 4);
    *at++ = '-';
    digits(date.month, 2);
    *at++ = '-';
    digits(date.day, 2);
    return at;
}

} // namespace

void appendCodeAsRead(std::string& out, std::string_view input) {
    const bool tooLong = input.size() > MaxCodeInput;
    // Of a line too long to be a code, its start as it is, spaces and all.
    const std::string_view text = tooLong ? input.substr(0, ShownOfTooLong) : trimCode(input);
    bool plain = text.size() <= 16;
    for (std::size_t i = 0; plain && i < text.size(); ++i)
        plain = isAlnum(text[i]);
    if (plain) {
        const std::size_t at = out.size();
        out.append(text);
        for (std::size_t i = at; i < out.size(); ++i)
            out[i] = upper(out[i]);
        return;
    }
    std::string upperText(text);
    for (char& c : upperText)
        c = upper(c);
    out += visible(upperText);
    if (tooLong)
        out += "...";
}

void CheckRecord::fill(std::string_view input, const CodeCheck& check) {
    fields_.fill(std::nullopt);
    codeAsRead_.clear();
    appendCodeAsRead(codeAsRead_, input);
    fields_[0] = codeAsRead_;
    fields_[1] = faultWord(check.fault);
    notes_.clear();
    appendNoteWords(notes_, check.notes);
    fields_[2] = notes_;
    if (check.read)
        fields_[3] = check.female ? "F" : "M";
    if (check.dateCount > 0) {
        char* end = writeDate(dates_, check.dates[0]);
        if (check.dateCount > 1) {
            *end++ = ' ';
            end = writeDate(end, check.dates[1]);
        }
        fields_[4] = std::string_view(dates_, static_cast<std::size_t>(end - dates_));
    }
    if (check.place) {
        fields_[5] = check.place->name;
        fields_[6] = check.place->province;
    }
    plain_ = check.plain;
    if (check.read) {
        level_ = static_cast<char>('0' + check.level);
        fields_[7] = std::string_view(plain_.data() + 11, 4);
        fields_[OmocodeLevelField] = std::string_view(&level_, 1);
    }
    if (check.read || check.provisional)
        fields_[9] = std::string_view(plain_.data(), check.size());
}
