/*
 * Answers load, open externally or drop for a URL: a new-window request goes straight to the
 * external-link rule, while other requests first meet the window's own rule or, without one, the
 * origin check.
 */
#include "webview/navigation.h"

#include "auth/external_link.h"
#include "ipc/permissions.h"

namespace tallowbox::webview {

NavigationVerdict main_frame_navigation(std::string_view url, bool development_build) {
    switch (ipc::page_origin_of(url)) {
        case ipc::PageOrigin::kApp: return NavigationVerdict::kLoad;
        case ipc::PageOrigin::kDevServer:
            if (development_build) return NavigationVerdict::kLoad;
            break;
        case ipc::PageOrigin::kForeign: break;
    }
    return new_window_request(url);
}

NavigationVerdict new_window_request(std::string_view url) {
    return auth::external_link_target(url) ? NavigationVerdict::kOpenExternally : NavigationVerdict::kDrop;
}

NavigationVerdict decide_navigation(NavigationRequest request, std::string_view url, const WindowRule& window_rule,
                                    bool development_build) {
    if (request == NavigationRequest::kNewWindow) return new_window_request(url);
    const bool allowed = window_rule ? window_rule(url)
                                     : main_frame_navigation(url, development_build) == NavigationVerdict::kLoad;
    if (allowed) return NavigationVerdict::kLoad;
    // An empty window_rule tests false, so a window without its own rule drops here once the main
    // frame has answered; before that, its refused kOtherLoad falls through to kLoad below.
    if (window_rule || request == NavigationRequest::kMainFrameResponse) return NavigationVerdict::kDrop;
    if (request == NavigationRequest::kLinkClick) return new_window_request(url);
    return NavigationVerdict::kLoad;
}

}  // namespace tallowbox::webview
