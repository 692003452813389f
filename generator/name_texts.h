#pragma once

#include <string_view>

// The name lists, the shares and the figures of data/, compiled into the program
// (cmake/EmbedText.cmake), each the bytes of its file.
extern const std::string_view givenNamesFemaleTsv;
extern const std::string_view givenNamesMaleTsv;
extern const std::string_view surnamesTsv;
extern const std::string_view namesAddedTsv;
extern const std::string_view sharesTsv;
extern const std::string_view agesTsv;
extern const std::string_view abroadAgesTsv;
extern const std::string_view birthsTsv;
extern const std::string_view mortalityTsv;
extern const std::string_view countriesTsv;
extern const std::string_view stateHandoversTsv;
extern const std::string_view regionsTsv;
extern const std::string_view mobilePrefixesTsv;
extern const std::string_view newbornNamesFemaleTsv;
extern const std::string_view newbornNamesMaleTsv;
extern const std::string_view namesByYearTsv;
extern const std::string_view surnamesRegionalTsv;
extern const std::string_view foreignNamesTsv;
extern const std::string_view residencesTsv;
extern const std::string_view postcodesTsv;
