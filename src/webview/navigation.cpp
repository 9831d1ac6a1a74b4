#include "webview/navigation.h"

#include "core/text/unicode.h"
#include "ipc/permissions.h"

namespace tallowbox::webview {

bool external_link_allowed(std::string_view url) {
    const std::string lowered = to_lower_ascii(trim_white_space(url));
    return lowered.starts_with("https://") || lowered.starts_with("http://127.0.0.1:");
}

NavigationVerdict main_frame_navigation(std::string_view url, bool development_build) {
    switch (ipc::page_origin_of(url)) {
        case ipc::PageOrigin::kApp:
            return NavigationVerdict::kLoad;
        case ipc::PageOrigin::kDevServer:
            if (development_build) return NavigationVerdict::kLoad;
            break;
        case ipc::PageOrigin::kForeign:
            break;
    }
    return new_window_request(url);
}

NavigationVerdict new_window_request(std::string_view url) {
    return external_link_allowed(url) ? NavigationVerdict::kOpenExternally : NavigationVerdict::kDrop;
}

}  // namespace tallowbox::webview
