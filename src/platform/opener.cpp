#include "platform/opener.h"

#include <gio/gio.h>

#include <memory>

#include "core/loaded_library.h"
#include "platform/services.h"

namespace tallowbox::platform {
namespace {

// GIO, loaded on the first folder or address opened rather than with the program, by the file
// name of the library the build found. The application's window has it loaded already.
constexpr const char* kGioLibraryName = TALLOWBOX_GIO_LIBRARY;

// The functions the opener calls, typed by GIO's own declarations; g_free and friends are found
// through GIO's dependencies.
struct GioLibrary {
    decltype(&g_file_new_for_path) file_new_for_path;
    decltype(&g_file_get_uri) file_get_uri;
    decltype(&g_app_info_launch_default_for_uri) launch_default_for_uri;
    decltype(&g_object_unref) object_unref;
    decltype(&g_error_free) error_free;
    decltype(&g_free) free;
};

Result<GioLibrary, std::string> load_gio() {
    void* library = load_library(kGioLibraryName);
    GioLibrary gio{};
    const bool found = library && find_function(library, "g_file_new_for_path", gio.file_new_for_path) &&
                       find_function(library, "g_file_get_uri", gio.file_get_uri) &&
                       find_function(library, "g_app_info_launch_default_for_uri", gio.launch_default_for_uri) &&
                       find_function(library, "g_object_unref", gio.object_unref) &&
                       find_function(library, "g_error_free", gio.error_free) &&
                       find_function(library, "g_free", gio.free);
    if (!found) return fail(load_failure(kGioLibraryName));
    return gio;
}

// The library, loaded on the first call and kept, or why it cannot be.
const Result<GioLibrary, std::string>& gio_library() {
    static const Result<GioLibrary, std::string> library = load_gio();
    return library;
}

Result<void, std::string> launch_default_for_uri(const GioLibrary& gio, const char* uri) {
    GError* error = nullptr;
    if (gio.launch_default_for_uri(uri, nullptr, &error)) return {};
    std::string message = error ? error->message : "no handler could be started";
    if (error) gio.error_free(error);
    return fail(std::move(message));
}

}  // namespace

Result<void, std::string> GioOpener::open_folder(const std::filesystem::path& folder) const {
    const auto& gio = gio_library();
    if (!gio) return fail(gio.error());
    std::unique_ptr<GFile, decltype(gio->object_unref)> file(gio->file_new_for_path(folder.c_str()), gio->object_unref);
    std::unique_ptr<char, decltype(gio->free)> uri(gio->file_get_uri(file.get()), gio->free);
    return launch_default_for_uri(*gio, uri.get());
}

Result<void, std::string> GioOpener::open_url(const std::string& url) const {
    const auto& gio = gio_library();
    if (!gio) return fail(gio.error());
    return launch_default_for_uri(*gio, url.c_str());
}

const SystemOpener& opener() { return *services().opener; }

}  // namespace tallowbox::platform
