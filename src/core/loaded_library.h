#pragma once
// Shared libraries a program loads when it first needs them rather than at start (libcurl,
// libzip, GIO, simdjson): each is opened once and kept for the rest of the process, like a
// library linked at start.

#include <dlfcn.h>

namespace tallowbox {

// The library installed under that file name, or null when it cannot be loaded.
inline void* load_library(const char* file_name) { return dlopen(file_name, RTLD_NOW | RTLD_LOCAL); }

// Sets `out` to the library's function of that name; false when it has none.
template <class F>
bool find_function(void* library, const char* name, F*& out) {
    out = reinterpret_cast<F*>(dlsym(library, name));
    return out != nullptr;
}

}  // namespace tallowbox
