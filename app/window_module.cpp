#include "app/window_module.h"
#include "window/module_entry.h"

#include <dlfcn.h>

#include <cstdio>

int runWindow(int argc, char** argv, const std::string& programFolder) {
    const std::string path = programFolder + "/" + WindowModuleName;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "larvanto: cannot load the window: %s\n", dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**, const char*);
    const auto entry = reinterpret_cast<Entry>(dlsym(module, WindowEntryName));
    if (!entry) {
        std::fprintf(stderr, "larvanto: %s has no window entry: %s\n", path.c_str(), dlerror());
        return 1;
    }
    // The module stays loaded until the process ends: Qt's libraries run their exit handlers then.
    return entry(argc, argv, programFolder.c_str());
}
