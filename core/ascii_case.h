#pragma once

// A to Z for a to z, every other code unit as it is. The tax code and the directory's name order
// both fold case for these letters only: an accented letter keeps its case.
constexpr char16_t upperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}
