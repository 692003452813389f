#pragma once

#include <string>

// The directory file of the library: Comuni.mdb beside the library itself, where the build puts
// both and where both are installed, in the program's folder; found where the loader put the
// library, so that an installed tree may be moved.
std::string defaultDirectory();
