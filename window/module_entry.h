#pragma once

// The window is a module of its own beside the program, so that only the window path loads the
// widget libraries. The program finds the module by this name in its own folder and calls the entry
// int (int argc, char** argv, const char* programFolder, WindowGoAhead goAhead, void* context),
// which returns the exit status. The entry first does what needs no display, reading the
// directory, and then asks goAhead(context) whether a window can open: false when it cannot, which
// goAhead has said on standard error, and the entry then returns 1 at once.
using WindowGoAhead = bool (*)(void* context);
inline constexpr char WindowEntryName[] = "larvanto_window_main";
inline constexpr char WindowModuleName[] = "larvanto-window.so";
