#pragma once

#include <string>

// The directory file of the library: Comuni.mdb beside the library itself, as in the build folder,
// else the program's, where it is installed (LARVANTO_INSTALLED_DIRECTORY).
std::string defaultDirectory();
