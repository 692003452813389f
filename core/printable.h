#pragma once

#include <string>
#include <string_view>

// A text for a one-line message: valid UTF-8 stays as it is, anything else (bytes that are not
// UTF-8, control characters) is written as \xNN.
std::string printable(std::string_view bytes);

// Whether a character beyond ASCII shows nothing: a format character (the zero-width space, a
// byte order mark within text, the soft hyphen), a space other than U+0020 (the no-break space)
// or a line or paragraph separator.
bool isInvisibleCharacter(char32_t c);

// printable(), and the characters that show nothing as \xNN too: for a field that must not look
// like something it is not.
std::string visible(std::string_view bytes);
