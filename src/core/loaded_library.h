#pragma once
// Shared libraries a program loads when it first needs them rather than at start (libcurl, GIO):
// each is opened once, by the file name the build gives it (the SONAME of the library it was
// compiled against), and kept for the rest of the process, like a library linked at start.

#include <dlfcn.h>

#include <string>

namespace tallowbox {

// The library installed under that file name, or null when it cannot be loaded.
inline void* load_library(const char* file_name) { return dlopen(file_name, RTLD_NOW | RTLD_LOCAL); }

// Sets `out` to the library's function of that name; false when it has none.
template <class F>
bool find_function(void* library, const char* name, F*& out) {
    out = reinterpret_cast<F*>(dlsym(library, name));
    return out != nullptr;
}

// Why the last load_library or find_function on this thread failed, naming the library and, for
// a missing function, the function.
inline std::string load_failure(const char* file_name) {
    const char* reason = dlerror();
    return "cannot load " + std::string(file_name) + (reason ? ": " + std::string(reason) : std::string());
}

}  // namespace tallowbox
