#pragma once

#include <string>
#include <string_view>

// A name as it goes into an e-mail address: ASCII letters in lower case, the accented Latin
// letters as their plain letter (è -> e, ß -> ss), digits kept; apostrophes, spaces, hyphens and
// anything else left out. "D'Angelo" -> "dangelo", "Anna Maria" -> "annamaria", "Noè" -> "noe".
void appendMailLetters(std::string& out, std::string_view utf8);
