#include "platform/opener.h"

#include <gio/gio.h>

#include <memory>

#include "platform/services.h"

namespace tallowbox::platform {
namespace {

Result<void, std::string> launch_default_for_uri(const char* uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri, nullptr, &error)) return {};
    std::string message = error ? error->message : "no handler could be started";
    if (error) g_error_free(error);
    return fail(std::move(message));
}

}  // namespace

Result<void, std::string> GioOpener::open_folder(const std::filesystem::path& folder) const {
    std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(folder.c_str()), &g_object_unref);
    std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file.get()), &g_free);
    return launch_default_for_uri(uri.get());
}

Result<void, std::string> GioOpener::open_url(const std::string& url) const {
    return launch_default_for_uri(url.c_str());
}

const SystemOpener& opener() { return *services().opener; }

}  // namespace tallowbox::platform
