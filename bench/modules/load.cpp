// Finds a module beside the executable and calls its entry function.
#include "bench/modules/load.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

std::string executable_folder() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "./";
    std::string path(exe, (size_t)n);
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

const void* bench_module_load(const char* file, const char* entry, std::string& error) {
    std::string path = executable_folder() + file;
    // The module's own references to the bench resolve to this executable,
    // which exports its symbols for that.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = dlerror();
        return nullptr;
    }
    typedef const void* (*Entry)();
    Entry get = (Entry)dlsym(handle, entry);
    if (!get) {
        error = path + ": no " + entry;
        return nullptr;
    }
    return get();
}
