#pragma once

#include <string>

// The folder that holds the running program file, as the raw bytes of its path: Linux allows any
// byte but "/" and NUL in a name, so no text encoding may come between (Qt's own reading turns a
// byte that is not UTF-8 into U+FFFD, which names another path).
std::string programFolder();
