#include "webview/navigation.h"

#include "auth/external_link.h"
#include "ipc/permissions.h"

namespace tallowbox::webview {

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
    return auth::external_link_target(url) ? NavigationVerdict::kOpenExternally : NavigationVerdict::kDrop;
}

}  // namespace tallowbox::webview
