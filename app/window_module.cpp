#include "app/window_module.h"

#include <dlfcn.h>

std::variant<WindowEntry, std::string> loadWindow(const std::string& programFolder) {
    const std::string path = programFolder + "/" + WindowModuleName;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return std::string("larvanto: cannot load the window: ") + dlerror();
    const auto entry = reinterpret_cast<WindowEntry>(dlsym(module, WindowEntryName));
    if (!entry)
        return "larvanto: " + path + " has no window entry: " + dlerror();
    return entry;
}
