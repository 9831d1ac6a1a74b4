#include "runtime/archive/zip_library.h"

#include <dlfcn.h>

#include <optional>

namespace tallowbox::runtime {
namespace {

// The name Debian's libzip4 installs the library under.
constexpr const char* kZipLibraryName = "libzip.so.4";

template <class F>
bool find_zip_symbol(void* library, const char* name, F*& out) {
    out = reinterpret_cast<F*>(dlsym(library, name));
    return out != nullptr;
}

std::optional<ZipLibrary> load_zip() {
    // Kept loaded for the rest of the process, like a library linked at start.
    void* library = dlopen(kZipLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    ZipLibrary zip{};
    const bool found = find_zip_symbol(library, "zip_fdopen", zip.fdopen) &&
                       find_zip_symbol(library, "zip_discard", zip.discard) &&
                       find_zip_symbol(library, "zip_get_num_entries", zip.get_num_entries) &&
                       find_zip_symbol(library, "zip_stat_init", zip.stat_init) &&
                       find_zip_symbol(library, "zip_stat_index", zip.stat_index) &&
                       find_zip_symbol(library, "zip_fopen_index", zip.fopen_index) &&
                       find_zip_symbol(library, "zip_fread", zip.fread) &&
                       find_zip_symbol(library, "zip_fclose", zip.fclose);
    if (!found) return std::nullopt;
    return zip;
}

}  // namespace

const ZipLibrary* zip_library() {
    static const std::optional<ZipLibrary> library = load_zip();
    return library ? &*library : nullptr;
}

}  // namespace tallowbox::runtime
