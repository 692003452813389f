#pragma once

#include <QString>

#include <string>
#include <string_view>

// The window's texts are QStrings; the pure core takes UTF-16 views. Both are 16-bit code units.
inline std::u16string_view u16view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

inline QString fromU16(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}
