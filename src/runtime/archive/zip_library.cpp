/*
 * Loads libzip at run time and hands out its functions as one table, or null if the library or any
 * needed function is missing.
 */
#include "runtime/archive/zip_library.h"

#include <optional>

#include "core/loaded_library.h"

namespace tallowbox::runtime {
namespace {

// The name Debian's libzip4 installs the library under.
constexpr const char* kZipLibraryName = "libzip.so.4";

std::optional<ZipLibrary> load_zip() {
    void* library = load_library(kZipLibraryName);
    if (!library) return std::nullopt;
    ZipLibrary zip{};
    // Each lookup fills one pointer, and the chain stops at the first missing name. A partly
    // filled table is never returned, so callers need not test single pointers.
    const bool found = find_function(library, "zip_fdopen", zip.fdopen) &&
                       find_function(library, "zip_discard", zip.discard) &&
                       find_function(library, "zip_get_num_entries", zip.get_num_entries) &&
                       find_function(library, "zip_stat_init", zip.stat_init) &&
                       find_function(library, "zip_stat_index", zip.stat_index) &&
                       find_function(library, "zip_fopen_index", zip.fopen_index) &&
                       find_function(library, "zip_fread", zip.fread) &&
                       find_function(library, "zip_fclose", zip.fclose);
    if (!found) return std::nullopt;
    return zip;
}

}  // namespace

const ZipLibrary* zip_library() {
    // Initialised once, even when several threads arrive together. A failed load is remembered too
    // and not tried again.
    static const std::optional<ZipLibrary> library = load_zip();
    return library ? &*library : nullptr;
}

}  // namespace tallowbox::runtime
