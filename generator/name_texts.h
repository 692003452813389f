#pragma once

#include <string_view>

// The name lists, the shares and the residences' facts of data/, compiled into the program (cmake/EmbedText.cmake), each
// the bytes of its file.
extern const std::string_view givenNamesFemaleTsv;
extern const std::string_view givenNamesMaleTsv;
extern const std::string_view surnamesTsv;
extern const std::string_view namesAddedTsv;
extern const std::string_view sharesTsv;
extern const std::string_view residencesTsv;
extern const std::string_view postcodesTsv;
