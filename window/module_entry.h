#pragma once

// The window is a module of its own beside the program, so that only the window path loads the
// widget libraries. The program finds the module by this name in its own folder and calls the entry
// int (int argc, char** argv, const char* programFolder), which returns the exit status.
inline constexpr char WindowEntryName[] = "larvanto_window_main";
inline constexpr char WindowModuleName[] = "larvanto-window.so";
