#pragma once

#include <string>

// The window lives in a module of its own beside the program, so that only this path loads the
// widget libraries. Returns the program's exit status.
int runWindow(int argc, char** argv, const std::string& programFolder);

// The name of the module's entry: int (int argc, char** argv, const char* programFolder).
inline constexpr char WindowEntryName[] = "larvanto_window_main";
inline constexpr char WindowModuleName[] = "larvanto-window.so";
