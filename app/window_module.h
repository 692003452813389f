#pragma once

#include <string>

// Loads the window module from the program's folder and runs it. Returns the program's exit status.
int runWindow(int argc, char** argv, const std::string& programFolder);
