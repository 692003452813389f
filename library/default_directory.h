#pragma once

#include <string>

// The directory file installed with the library: Comuni.mdb beside the library itself (as in the
// build folder), else in the program's folder larvanto/ beside it (as installed). The library is
// found where the loader put it, so an installed tree may be moved.
std::string defaultDirectory();
