#pragma once

#include <string>
#include <variant>

#include "window/module_entry.h"

// The window module's entry, as window/module_entry.h describes it.
using WindowEntry = int (*)(int, char**, const char*, WindowGoAhead, void*);

// Loads the window module from the program's folder; the error is one line for standard error.
// The module stays loaded until the process ends: Qt's libraries run their exit handlers then.
std::variant<WindowEntry, std::string> loadWindow(const std::string& programFolder);
