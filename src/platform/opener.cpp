#include "platform/opener.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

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
    decltype(&g_file_new_for_uri) file_new_for_uri;
    decltype(&g_file_get_uri) file_get_uri;
    decltype(&g_uri_parse_scheme) uri_parse_scheme;
    decltype(&g_app_info_get_default_for_uri_scheme) default_for_uri_scheme;
    decltype(&g_file_query_default_handler) query_default_handler;
    decltype(&g_desktop_app_info_get_type) desktop_app_info_type;
    decltype(&g_type_check_instance_is_a) instance_is_a;
    decltype(&g_desktop_app_info_launch_uris_as_manager_with_fds) launch_desktop_app;
    decltype(&g_app_info_launch_default_for_uri) launch_default_for_uri;
    decltype(&g_object_unref) object_unref;
    decltype(&g_error_free) error_free;
    decltype(&g_free) free;
};

Result<GioLibrary, std::string> load_gio() {
    void* library = load_library(kGioLibraryName);
    GioLibrary gio{};
    const bool found = library && find_function(library, "g_file_new_for_path", gio.file_new_for_path) &&
                       find_function(library, "g_file_new_for_uri", gio.file_new_for_uri) &&
                       find_function(library, "g_file_get_uri", gio.file_get_uri) &&
                       find_function(library, "g_uri_parse_scheme", gio.uri_parse_scheme) &&
                       find_function(library, "g_app_info_get_default_for_uri_scheme", gio.default_for_uri_scheme) &&
                       find_function(library, "g_file_query_default_handler", gio.query_default_handler) &&
                       find_function(library, "g_desktop_app_info_get_type", gio.desktop_app_info_type) &&
                       find_function(library, "g_type_check_instance_is_a", gio.instance_is_a) &&
                       find_function(library, "g_desktop_app_info_launch_uris_as_manager_with_fds",
                                     gio.launch_desktop_app) &&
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

// The handler a desktop names for `uri`: its scheme's, else (a file) its content type's; null
// when there is none.
GAppInfo* default_handler(const GioLibrary& gio, const char* uri) {
    std::unique_ptr<char, decltype(gio.free)> scheme(gio.uri_parse_scheme(uri), gio.free);
    GAppInfo* handler = scheme ? gio.default_for_uri_scheme(scheme.get()) : nullptr;
    if (handler) return handler;
    std::unique_ptr<GFile, decltype(gio.object_unref)> file(gio.file_new_for_uri(uri), gio.object_unref);
    return gio.query_default_handler(file.get(), nullptr, nullptr);
}

Result<void, std::string> failure_of(const GioLibrary& gio, GError* error) {
    std::string message = error ? error->message : "no handler could be started";
    if (error) gio.error_free(error);
    return fail(std::move(message));
}

// A handler that is a desktop program is started with /dev/null for its standard streams, as the
// process launcher starts programs: ours may be a pipe a client reads to its end (the test host's
// answers). Any other (one started over D-Bus or through a portal) GIO starts as it would.
Result<void, std::string> launch_default_for_uri(const GioLibrary& gio, const char* uri) {
    std::unique_ptr<GAppInfo, decltype(gio.object_unref)> handler(default_handler(gio, uri), gio.object_unref);
    GError* error = nullptr;
    if (!handler || !gio.instance_is_a(reinterpret_cast<GTypeInstance*>(handler.get()), gio.desktop_app_info_type())) {
        if (gio.launch_default_for_uri(uri, nullptr, &error)) return {};
        return failure_of(gio, error);
    }
    const int null_device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_device < 0) return fail(std::string("/dev/null cannot be opened"));
    GList uris{const_cast<char*>(uri), nullptr, nullptr};
    const bool started = gio.launch_desktop_app(reinterpret_cast<GDesktopAppInfo*>(handler.get()), &uris, nullptr,
                                                G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, null_device,
                                                null_device, null_device, &error);
    ::close(null_device);
    if (started) return {};
    return failure_of(gio, error);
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
