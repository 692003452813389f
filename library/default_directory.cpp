#include "library/default_directory.h"

#include <dlfcn.h>

std::string defaultDirectory() {
    Dl_info info{};
    std::string folder = ".";
    if (dladdr(reinterpret_cast<void*>(&defaultDirectory), &info) != 0 && info.dli_fname) {
        const std::string self = info.dli_fname;
        const auto slash = self.rfind('/');
        if (slash != std::string::npos)
            folder = slash == 0 ? "/" : self.substr(0, slash);
    }
    return folder + "/Comuni.mdb";
}
